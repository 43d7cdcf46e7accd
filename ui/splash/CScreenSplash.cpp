#include "ui/splash/CScreenSplash.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimerEvent>

#include "ui/controls/CDoubleBufferDC.h"
#include "ui/lumbric/CPaintManager.h"

CScreenSplash::CScreenSplash(const QString &imageName, QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      m_imageName(imageName)
{
    // Per-pixel alpha: the window is only what the image paints.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Pagora"));
    // The dialog has no size of its own until the image gives it one.
    resize(1, 1);
}

qint64 CScreenSplash::Elapsed() const
{
    return m_start.isValid() ? m_start.elapsed() : 0;
}

void CScreenSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_start.isValid()) {
        m_start.start();
        m_timer.start(kTickMs, this);
    }
    if (const TImageInfo *image = thePaintManager.GetImage(m_imageName)) {
        if (size() != QSize(image->width, image->height))
            resize(image->width, image->height);
    }
    CentreOnScreen();
}

void CScreenSplash::CentreOnScreen()
{
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect area = where->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void CScreenSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (const TImageInfo *image = thePaintManager.GetImage(m_imageName)) {
        const QSize imageSize(image->width, image->height);
        if (size() != imageSize) {
            resize(imageSize);
            CentreOnScreen();
        }
        if (m_maskedImage != image->bitmap.cacheKey()) {
            // Without a compositing window manager the clear parts of a
            // translucent window show black; the window's shape leaves the
            // clear parts out, and changes nothing where alpha blends.
            m_maskedImage = image->bitmap.cacheKey();
            setMask(ShapeOf(image->bitmap));
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        CDoubleBufferDC buffer(&painter, QRect(QPoint(0, 0), imageSize));
        if (QPainter *dc = buffer.dc())
            dc->drawImage(QPoint(0, 0), image->bitmap);
        // The buffer goes to the window here, in one step.
    }
    CloseWhenDue();
}

QRegion CScreenSplash::ShapeOf(const QImage &image)
{
    const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
    QRegion shape;
    for (int y = 0; y < alpha.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
        int x = 0;
        while (x < alpha.width()) {
            while (x < alpha.width() && qAlpha(line[x]) < kShapeAlpha)
                ++x;
            const int start = x;
            while (x < alpha.width() && qAlpha(line[x]) >= kShapeAlpha)
                ++x;
            if (x > start)
                shape += QRect(start, y, x - start, 1);
        }
    }
    return shape;
}

void CScreenSplash::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    update();
    // A window that is never painted (covered, or on a display that does
    // not expose it) must still go away.
    CloseWhenDue();
}

void CScreenSplash::CloseWhenDue()
{
    if (!m_start.isValid() || m_start.elapsed() <= kLifeMs || !m_timer.isActive())
        return;
    m_timer.stop();
    done(QDialog::Accepted);
}
