/*
 * Draws a button as bevel, arrow and colour swatch, and runs the colour popup that it opens. A
 * click leads to OpenPopup, which hands the current colour to a new popup and connects its three
 * signals; the end comes back through OnSelEndOk or OnSelEndCancel. Those two clear m_popupOpen,
 * which until then blocks a second popup and keeps the button drawn as pressed. Each of these
 * steps is passed on as colourMessage, sent after the button's own state is up to date.
 */
#include "ui/dialogs/CColourPicker.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <qdrawutil.h>

#include "ui/dialogs/CColourPopup.h"
#include "ui/dialogs/ColourTable.h"

namespace {

constexpr int kEdge = 2; // the 3-D edge width

void FillChecker(QPainter &painter, const QRect &rect)
{
    constexpr int kSquare = 5;
    painter.save();
    painter.setClipRect(rect);
    for (int y = rect.top(), row = 0; y <= rect.bottom(); y += kSquare, ++row) {
        for (int x = rect.left(), column = 0; x <= rect.right(); x += kSquare, ++column) {
            const bool grey = (row + column) % 2 == 0;
            painter.fillRect(QRect(x, y, kSquare, kSquare),
                             grey ? QColor(0xC0, 0xC0, 0xC0) : Qt::white);
        }
    }
    painter.restore();
}

} // namespace

CColourPicker::CColourPicker(QWidget *parent) : QPushButton(parent)
{
    // Full alpha keeps a white button face, 0xFFFFFFFF, apart from the transparent value
    // 0x00FFFFFF.
    m_colour = palette().button().color().rgb() | 0xFF000000u;
    m_captionColour = palette().buttonText().color().rgb() | 0xFF000000u;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, &CColourPicker::OpenPopup);
}

int CColourPicker::Edge() const
{
    return kEdge;
}

// With an edge of 2 the arrow is at least 10 pixels, and a scroll-bar extent of 17 makes it 17.
int CColourPicker::ArrowSize(int edge, int scrollExtent)
{
    // Across and down the system measures are the same here.
    return std::max(5 * edge, scrollExtent);
}

int CColourPicker::Arrow() const
{
    return ArrowSize(Edge(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

QSize CColourPicker::minimumSizeHint() const
{
    // For an arrow of 17, an edge of 2 and a font height of 15, the height is max(21, 23) = 23 and
    // the width 4 + 34 = 38.
    const int s = Arrow();
    // The fitted height, never lower than a line of the caption needs.
    const int height = std::max(s + 2 * Edge(), fontMetrics().height() + 2 * Edge() + 4);
    return QSize(2 * Edge() + 2 * s, height);
}

QSize CColourPicker::sizeHint() const
{
    QSize size = minimumSizeHint();
    const int caption = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 16;
    // An empty caption counts as 0, so the floor of 60 applies unless the arrow makes the minimum
    // wider.
    size.setWidth(std::max({size.width(), caption + Arrow() + 2 * Edge(), 60}));
    return size;
}

QRect CColourPicker::ArrowRect() const
{
    const int s = Arrow();
    const QRect r = rect();
    // QRect's right() is the last pixel inside, hence the + 1: at width 100 with an arrow of 17
    // the rectangle runs from 81 to 97, which is 17 pixels.
    return QRect(QPoint(r.right() + 1 - s - Edge(), r.top() + Edge()),
                 QPoint(r.right() - Edge(), r.bottom() - Edge()));
}

void CColourPicker::SetColour(quint32 colour)
{
    m_colour = colour;
    update();
}

void CColourPicker::SetCaptionColour(quint32 colour)
{
    m_captionColour = colour;
    update();
}

void CColourPicker::OpenPopup()
{
    if (m_popupOpen)
        return;
    m_popupOpen = true;
    // bottomLeft() lies on the last row inside the button, so one more pixel puts the popup
    // directly below it.
    auto *popup = new CColourPopup(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)), m_colour,
                                   m_defaultColour, m_defaultText, m_customText, this);
    // The QPointer turns null by itself when the popup is deleted.
    m_popup = popup;
    connect(popup, &CColourPopup::selectionChanged, this, &CColourPicker::OnSelChange);
    connect(popup, &CColourPopup::selectionAccepted, this, &CColourPicker::OnSelEndOk);
    connect(popup, &CColourPopup::selectionCancelled, this, &CColourPicker::OnSelEndCancel);
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
    update();
    emit colourMessage(kCpnDropDown, m_colour, m_controlId);
}

void CColourPicker::OnSelChange(quint32 colour)
{
    if (m_trackSelection) {
        m_colour = colour;
        update();
    }
    // Listeners get the hovered colour even when the button keeps its own.
    emit colourMessage(kCpnSelChange, colour, m_controlId);
}

void CColourPicker::OnSelEndOk(quint32 colour)
{
    m_popupOpen = false;
    m_colour = colour;
    update();
    // The close-up message goes out before the result, and Colour() already returns the new value
    // during both.
    emit colourMessage(kCpnCloseUp, colour, m_controlId);
    emit colourMessage(kCpnSelEndOk, colour, m_controlId);
}

// The popup sends the colour it was opened with, which undoes whatever tracking stored in
// m_colour.
void CColourPicker::OnSelEndCancel(quint32 colour)
{
    m_popupOpen = false;
    m_colour = colour;
    update();
    emit colourMessage(kCpnCloseUp, colour, m_controlId);
    emit colourMessage(kCpnSelEndCancel, colour, m_controlId);
}

void CColourPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool pressed = m_popupOpen || isDown();

    // The button, pressed while the popup is open.
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are removed so that the style draws the bare bevel; the caption is drawn over
    // the swatch later.
    option.text.clear();
    option.icon = QIcon();
    if (pressed)
        option.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    // The arrow at the right, as a scroll bar's down button.
    const QRect arrow = ArrowRect();
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = arrow.adjusted(3, 3, -3, -3).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    if (!isEnabled())
        arrowOption.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &painter, this);

    // The swatch, ending one arrow width before the right edge.
    QRect swatch = rect().adjusted(Edge() + 2, Edge() + 2, -(Edge() + 2), -(Edge() + 2));
    // For an arrow starting at 81 the swatch ends at 79, leaving one column free between them.
    swatch.setRight(arrow.left() - 2);
    if (pressed)
        swatch.translate(1, 1);
    if (!isEnabled())
        painter.fillRect(swatch, palette().button());
    else if (m_colour == kTransparentColour)
        FillChecker(painter, swatch);
    else
        painter.fillRect(swatch, QColor::fromRgb(m_colour & 0xFFFFFF));
    qDrawShadeRect(&painter, swatch, palette(), true, 1);

    if (!text().isEmpty()) {
        if (isEnabled()) {
            // Exact white, whatever its alpha, is drawn as black; 0xFEFEFE stays as it is.
            const quint32 caption = (m_captionColour & 0xFFFFFF) == 0xFFFFFF ? 0xFF000000u
                                                                             : m_captionColour;
            painter.setPen(QColor::fromRgb(caption & 0xFFFFFF));
            painter.drawText(swatch, Qt::AlignCenter | Qt::TextSingleLine, text());
        } else {
            // Embossed: the highlight offset by a pixel, then the shadow.
            painter.setPen(palette().light().color());
            painter.drawText(swatch.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text());
            painter.setPen(palette().dark().color());
            painter.drawText(swatch, Qt::AlignCenter | Qt::TextSingleLine, text());
        }
    }

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = swatch.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
