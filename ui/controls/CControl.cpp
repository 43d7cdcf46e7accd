#include "ui/controls/CControl.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>

#include "ui/controls/CDoubleBufferDC.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

quint32 CControl::TextStyleToDrawTextFlags(unsigned style)
{
    quint32 flags = 0;
    if (style & TS_WORDBREAK)
        flags = DT_WORDBREAK;
    if (style & TS_LEFT)
        flags = 0;
    if (style & TS_RIGHT)
        flags = DT_RIGHT;
    if (style & TS_BOTTOM)
        flags |= DT_SINGLELINE | DT_BOTTOM;
    if (style & TS_CENTER)
        flags |= DT_SINGLELINE | DT_CENTER;
    if (style & TS_VCENTER)
        flags |= DT_SINGLELINE | DT_VCENTER;
    return flags;
}

CControl::CControl(QWidget *parent) : QWidget(parent)
{
    // Every move counts (hover states), and the control paints all of
    // itself through its own buffer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::ClickFocus);
}

CControl::~CControl() = default;

void CControl::SetBkImage(const QString &name)
{
    if (m_bkImage == name)
        return;
    m_bkImage = name;
    update();
}

void CControl::SetCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    update();
}

void CControl::SetBkColor(quint32 colour) { m_bkColor = colour; update(); }
void CControl::SetBkColor2(quint32 colour) { m_bkColor2 = colour; update(); }
void CControl::SetVerticalGradient(bool vertical) { m_verticalGradient = vertical; update(); }
void CControl::SetBorderColor(quint32 colour) { m_borderColor = colour; update(); }
void CControl::SetBorderSides(unsigned sides) { m_borderSides = sides; update(); }
void CControl::SetBorderWidth(int width) { m_borderWidth = width; update(); }
void CControl::SetTextStyle(unsigned style) { m_textStyle = style; update(); }
void CControl::SetTextInset(const QMargins &inset) { m_textInset = inset; update(); }
void CControl::SetTextColor(quint32 colour) { m_textColor = colour; update(); }
void CControl::SetFontIndex(int index) { m_fontIndex = index; update(); }

void CControl::SetDrawParentBackground(bool draw)
{
    m_drawParentBackground = draw;
    update();
}

void CControl::SetToolTip(const QString &text)
{
    // A control drawn from images has no text of its own: its tooltip is
    // also what a screen reader says, unless it was given a name apart.
    if (accessibleName().isEmpty() || accessibleName() == toolTip())
        setAccessibleName(text);
    setToolTip(text);
}

void CControl::DoPaint(QPainter *dc)
{
    PaintBackColor(dc);
    PaintBackImage(dc);
    PaintStateImage(dc);
    PaintBorder(dc);
    PaintText(dc);
}

void CControl::PaintBackColor(QPainter *dc)
{
    // The parent's background needs no drawing of ours: Qt has painted it
    // under this control already, and the buffer starts transparent.
    if (!m_drawParentBackground)
        dc->fillRect(rect(), palette().window());
    if (m_bkColor == 0)
        return;
    if (m_bkColor2 != 0)
        CRenderEngine::DrawGradient(dc, rect(), m_bkColor, m_bkColor2, m_verticalGradient, 16);
    else
        CRenderEngine::DrawColor(dc, rect(), m_bkColor);
}

void CControl::PaintBackImage(QPainter *dc)
{
    if (m_bkImage.isEmpty())
        return;
    if (!CRenderEngine::DrawImageString(dc, &thePaintManager, rect(), rect(), m_bkImage))
        m_bkImage.clear();
}

void CControl::PaintStateImage(QPainter *) {}

void CControl::PaintBorder(QPainter *dc)
{
    if (m_borderColor == 0 || m_borderWidth <= 0)
        return;
    const QRect r = rect();
    if (m_borderSides == 15) {
        CRenderEngine::DrawRect(dc, r, m_borderWidth, m_borderColor);
        return;
    }
    const int l = r.x(), t = r.y(), w = r.width(), h = r.height();
    const int b = m_borderWidth;
    QRect band;
    if (m_borderSides & 1)
        band = QRect(l, t, w, b);
    else if (m_borderSides & 2)
        band = QRect(l + w - b, t, b, h);
    else if (m_borderSides & 4)
        band = QRect(l, t + h - b, w, b);
    else if (m_borderSides & 8)
        band = QRect(l, t, b, h);
    else
        return;
    CRenderEngine::DrawColor(dc, band, m_borderColor);
}

void CControl::PaintText(QPainter *dc)
{
    if (m_caption.isEmpty() || m_textColor == 0)
        return;
    const QRect r = rect().marginsRemoved(m_textInset);
    CRenderEngine::DrawTextW(dc, &thePaintManager, r, m_caption,
                             m_disabled ? kDisabledTextColor : m_textColor, m_fontIndex,
                             TextStyleToDrawTextFlags(m_textStyle));
}

void CControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CDoubleBufferDC buffer(&painter, rect(), true);
    if (QPainter *dc = buffer.dc())
        DoPaint(dc);
}

void CControl::PressAt(const QPoint &)
{
    setFocus(Qt::MouseFocusReason);
    // Qt holds the mouse for the widget the button went down on.
    m_pushed = true;
}

void CControl::ReleaseAt(const QPoint &point)
{
    // Qt sends the release to the widget the button went down on, so a
    // release here always ends a press of ours.
    m_pushed = false;
    if (rect().contains(point))
        emit clicked(m_controlId);
}

void CControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        PressAt(event->position().toPoint());
    if (m_passMessagesOn)
        QWidget::mousePressEvent(event);
}

void CControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        ReleaseAt(event->position().toPoint());
    if (m_passMessagesOn)
        QWidget::mouseReleaseEvent(event);
}

void CControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A plain control does nothing with a double click (QWidget's own
    // handler would treat it as a press).
    if (m_passMessagesOn)
        event->ignore();
}

void CControl::mouseMoveEvent(QMouseEvent *event)
{
    m_hot = rect().contains(event->position().toPoint());
    if (m_passMessagesOn)
        QWidget::mouseMoveEvent(event);
}

void CControl::enterEvent(QEnterEvent *event)
{
    m_hot = true;
    QWidget::enterEvent(event);
}

void CControl::leaveEvent(QEvent *event)
{
    m_hot = false;
    QWidget::leaveEvent(event);
}

void CControl::focusInEvent(QFocusEvent *event)
{
    m_focused = true;
    QWidget::focusInEvent(event);
}

void CControl::focusOutEvent(QFocusEvent *event)
{
    m_focused = false;
    QWidget::focusOutEvent(event);
}

void CControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_disabled = !isEnabled();
        update();
    }
    QWidget::changeEvent(event);
}

void CControl::hideEvent(QHideEvent *event)
{
    // A hidden control loses the mouse: nothing stays pushed or hot.
    m_pushed = false;
    m_hot = false;
    QWidget::hideEvent(event);
}
