#pragma once

// A horizontal slider that tells its owner whenever the user moves it:
// while the thumb is dragged, after a click on the track, a key or a wheel
// step, and when the thumb is let go. Positions set by the program
// (SetPosQuietly, SetRangeQuietly) are not announced.

#include <QSlider>

// The slider-moved notification of the Image Editor (a private window
// message in older builds of the program); kept as the name of the signal.
inline constexpr int kSliderMovedMessage = 0x8065;

class CTrackbarCtrl : public QSlider {
    Q_OBJECT
public:
    explicit CTrackbarCtrl(QWidget *parent = nullptr);

    void SetPosQuietly(int position);
    // A new range and position, also unannounced.
    void SetRangeQuietly(int minimum, int maximum, int position);

signals:
    // kSliderMovedMessage: slider and its new position.
    void sliderNotify(CTrackbarCtrl *slider, int position);

private:
    bool m_quiet = false;
};
