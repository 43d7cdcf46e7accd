#pragma once

// A panel that paints its content through one off-screen buffer of its
// client size in device pixels (so nothing flickers, and a high-density
// screen gets its full resolution), with a border of its own drawn over the
// edge. The page canvas derives from it; its scroll bars are never used.

#include <QImage>
#include <QList>
#include <QRect>

#include "ui/controls/CPanel.h"

class CScrollablePanel : public CPanel {
    Q_OBJECT
public:
    explicit CScrollablePanel(QWidget *parent = nullptr);

    int GetFrameWidth() const { return m_frameWidth; }
    void SetFrameWidth(int width);
    quint32 GetFrameColor() const { return m_frameColor; }
    void SetFrameColor(quint32 colour);

    // The layers, in order: background colour, background image, content,
    // border, caption; and the outlines toggled on top.
    void DoPaint(QPainter *dc) override;

    // Toggles an outline drawn over the content by inverting every other
    // pixel of its edges: toggling the same rectangle again removes it.
    void ToggleOutline(const QRect &rect);
    void ClearOutlines();
    const QList<QRect> &Outlines() const { return m_outlines; }

    // The back buffer's size in device pixels for a logical size at a
    // device pixel ratio (rounded up, so it covers the whole panel).
    static QSize BufferSize(const QSize &logical, qreal ratio);

protected:
    // The panel's own content; nothing here.
    virtual void PaintContent(QPainter *dc);
    void PaintBorder(QPainter *dc) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_frameWidth = 1;
    quint32 m_frameColor = 0xFF000000;
    QList<QRect> m_outlines;
    QImage m_buffer; // reused between paints
};
