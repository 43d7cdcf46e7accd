#pragma once

// The splash screen shown once at start-up: a skin image with its own alpha
// drawn in a frameless, always-on-top window centred on the screen, which
// mouse clicks pass through. It closes itself (accepted) at the first paint
// or tick after about two seconds, whether or not the image was found.
//
//   CScreenSplash splash(QStringLiteral("screen_splash.png"));
//   splash.exec();

#include <QBasicTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QRegion>
#include <QString>

class CScreenSplash : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerId = 1;
    static constexpr int kTickMs = 200;
    static constexpr int kLifeMs = 2000;

    // Pixels at least this opaque belong to the window's shape.
    static constexpr int kShapeAlpha = 32;

    explicit CScreenSplash(const QString &imageName, QWidget *parent = nullptr);

    // The part of image that the window keeps: its pixels of alpha at
    // least kShapeAlpha.
    static QRegion ShapeOf(const QImage &image);

    QString ImageName() const { return m_imageName; }
    // Milliseconds since the splash started (its first show).
    qint64 Elapsed() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void CloseWhenDue();
    void CentreOnScreen();

    QBasicTimer m_timer;
    QElapsedTimer m_start;
    QString m_imageName;
    qint64 m_maskedImage = 0;
};
