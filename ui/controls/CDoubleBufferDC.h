#pragma once

// An off-screen painter: drawing goes into a buffer covering a rectangle of
// a target painter and is copied to the target in one step (on CopyBack or
// destruction), so nothing flickers. The caller draws in the target's
// logical coordinates. Over an image it is simply a painter on that image.
//
//   CDoubleBufferDC buffer(&widgetPainter, rect());
//   if (QPainter *dc = buffer.dc()) DrawEverything(dc);
//   // copied back here

#include <memory>

#include <QImage>
#include <QPainter>
#include <QRect>

class CDoubleBufferDC {
public:
    // Nothing is set up without a target or with an empty rectangle: dc()
    // is then null and nothing is copied.
    CDoubleBufferDC(QPainter *target, const QRect &rect, bool copyBack = true);
    // A painter over bitmap (not owned), with no target and no copy-back.
    explicit CDoubleBufferDC(QImage *bitmap);
    ~CDoubleBufferDC();
    CDoubleBufferDC(const CDoubleBufferDC &) = delete;
    CDoubleBufferDC &operator=(const CDoubleBufferDC &) = delete;

    QPainter *dc() const { return m_dc.get(); }
    bool IsActive() const { return m_active; }
    QRect CoveredRect() const { return m_rect; }
    // The buffer (an empty image when nothing was set up).
    const QImage &Buffer() const { return m_bitmap ? *m_bitmap : m_own; }

    // Copies the covered rectangle to the target now.
    void CopyBack();

private:
    QPainter *m_target = nullptr;
    QImage m_own;
    QImage *m_bitmap = nullptr;
    std::unique_ptr<QPainter> m_dc;
    QRect m_rect;
    bool m_active = false;
    bool m_copyBack = false;
};
