#include "ui/dialogs/CTrackbarCtrl.h"

CTrackbarCtrl::CTrackbarCtrl(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setPageStep(1);
    setSingleStep(1);
    setTracking(true);
    setTickPosition(QSlider::TicksBelow);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (!m_quiet)
            emit sliderNotify(this, position);
    });
    // Letting the thumb go announces the final place, also when it ends
    // where the drag left it.
    connect(this, &QSlider::sliderReleased, this, [this] {
        if (!m_quiet)
            emit sliderNotify(this, value());
    });
}

void CTrackbarCtrl::SetPosQuietly(int position)
{
    m_quiet = true;
    setValue(position);
    m_quiet = false;
}

void CTrackbarCtrl::SetRangeQuietly(int minimum, int maximum, int position)
{
    m_quiet = true;
    setRange(minimum, maximum);
    setValue(position);
    m_quiet = false;
}
