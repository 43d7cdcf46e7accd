/*
 * Shows a grid of colours with optional default and custom buttons, and reports hovering and the
 * final choice by signals. Mouse and keys move the hot index through ChangeSelection, which sets
 * m_current; Accept then sends m_current, and Cancel sends the initial colour. m_ended is set
 * before either end signal and m_dialogOpen while the colour dialog runs, so the several ways of
 * closing lead to a single end signal. End then closes or deletes the popup.
 */
#include "ui/dialogs/CColourPopup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolTip>
#include <qdrawutil.h>

namespace {

constexpr int kBoxSize = 18;
constexpr int kEdge = 2; // the system's 3-D edge width

CColourPopup::ColourDialog &Dialog()
{
    // Empty until SetColourDialog fills it; while it is empty, Accept uses QColorDialog.
    static CColourPopup::ColourDialog dialog;
    return dialog;
}

QColor Opaque(quint32 argb)
{
    return QColor::fromRgb(argb & 0xFFFFFF);
}

void FillChecker(QPainter &painter, const QRect &rect, int square)
{
    painter.save();
    // The squares are laid from the top left corner and the last ones can overrun, so the clip
    // trims them.
    painter.setClipRect(rect);
    for (int y = rect.top(), row = 0; y <= rect.bottom(); y += square, ++row) {
        for (int x = rect.left(), column = 0; x <= rect.right(); x += square, ++column) {
            const bool grey = (row + column) % 2 == 0;
            painter.fillRect(QRect(x, y, square, square), grey ? QColor(0xC0, 0xC0, 0xC0) : Qt::white);
        }
    }
    painter.restore();
}

} // namespace

void CColourPopup::SetColourDialog(ColourDialog dialog)
{
    Dialog() = std::move(dialog);
}

CColourPopup::CColourPopup(const QPoint &topLeft, quint32 colour, quint32 defaultColour,
                           const QString &defaultText, const QString &customText,
                           QWidget *owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
    , m_initial(colour)
    , m_current(colour)
    , m_default(defaultColour)
    , m_defaultText(defaultText)
    , m_customText(customText)
{
    // The popup is deleted on closing, so whoever holds it needs a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events would arrive only with a button held down, and hovering would
    // not change the selection.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    const QFontMetrics metrics(font());
    QSize text(0, 0);
    // The larger width and height of the two captions are taken, so one text size serves both
    // buttons.
    for (const QString &t : {m_defaultText, m_customText}) {
        if (t.isEmpty())
            continue;
        text.setWidth(std::max(text.width(), metrics.horizontalAdvance(t)));
        text.setHeight(std::max(text.height(), metrics.height()));
    }
    m_geometry = ComputePopupGeometry(kBoxSize, kEdge, text, !m_defaultText.isEmpty(),
                                      !m_customText.isEmpty());
    setFixedSize(m_geometry.window);

    // Below the picker, kept on its screen.
    QRect frame(topLeft, m_geometry.window);
    QScreen *screen = QGuiApplication::screenAt(topLeft);
    if (!screen && owner)
        screen = owner->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Right before left: when the popup is wider than the screen, its left edge stays in view.
        if (frame.right() > area.right())
            frame.moveRight(area.right());
        if (frame.left() < area.left())
            frame.moveLeft(area.left());
        if (frame.bottom() > area.bottom()) {
            const int pickerHeight = owner ? owner->height() : 0;
            // Moved above the picker instead. A button 23 high on rows 1000 to 1022 gives
            // topLeft.y() 1023, so the popup's last row is 1023 - 23 - 1 = 999.
            frame.moveBottom(topLeft.y() - pickerHeight - 1);
        }
    }
    move(frame.topLeft());

    m_chosen = ChosenIndexFor(colour, defaultColour, !m_defaultText.isEmpty(),
                              !m_customText.isEmpty());
    // Set directly and not through ChangeSelection, so opening the popup sends no
    // selectionChanged.
    m_hot = m_chosen;

    // Switching to another application ends the popup; while the colour dialog is up, m_dialogOpen
    // makes Cancel do nothing.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    Cancel();
            });
}

CColourPopup::~CColourPopup() = default;

quint32 CColourPopup::ColourOf(int index) const
{
    if (index >= 0 && index < kColourCount)
        return ColourTable()[index].argb;
    if (index == kIndexDefault)
        return m_default;
    // The custom button and kIndexNone have no colour of their own and stand for the initial one.
    return m_initial;
}

void CColourPopup::ChangeSelection(int index)
{
    if (index == m_hot)
        return;
    if (index == kIndexDefault && m_defaultText.isEmpty())
        return;
    if (index == kIndexCustom && m_customText.isEmpty())
        return;
    m_hot = index;
    update();
    // m_current keeps its last colour here, and Accept would still send that one.
    if (m_hot == kIndexNone)
        return;
    m_current = ColourOf(m_hot);
    emit selectionChanged(m_current);
}

void CColourPopup::Accept()
{
    if (m_ended || m_dialogOpen)
        return;
    if (m_hot == kIndexCustom) {
        // The popup steps aside for the colour dialog; closing it there is
        // no cancel.
        m_dialogOpen = true;
        hide();
        // The dialog runs its own event loop, in which the popup can be destroyed with its owner;
        // members may be touched again only after self is checked.
        QPointer<CColourPopup> self(this);
        quint32 chosen = 0;
        bool ok = false;
        if (Dialog()) {
            ok = Dialog()(m_initial, chosen, parentWidget());
        } else {
            const QColor colour = QColorDialog::getColor(Opaque(m_initial), parentWidget());
            ok = colour.isValid();
            chosen = colour.rgb();
        }
        if (!self)
            return;
        // Cleared before Cancel, which would otherwise return at once and leave the popup hidden
        // and the picker waiting for an end signal.
        m_dialogOpen = false;
        if (!ok) {
            Cancel();
            return;
        }
        // Full alpha makes a white picked here 0xFFFFFFFF, and so different from the transparent
        // 0x00FFFFFF.
        m_current = chosen | 0xFF000000u;
    }
    // The closeEvent that End brings about sees this flag and sends no cancel.
    m_ended = true;
    emit selectionAccepted(m_current);
    End();
}

void CColourPopup::Cancel()
{
    if (m_ended || m_dialogOpen)
        return;
    m_ended = true;
    m_current = m_initial;
    emit selectionCancelled(m_initial);
    End();
}

void CColourPopup::End()
{
    // After the colour dialog the popup is hidden already and is deleted directly; a visible one
    // goes through close() and WA_DeleteOnClose.
    if (isVisible())
        close();
    else
        deleteLater();
}

void CColourPopup::closeEvent(QCloseEvent *event)
{
    // Qt closes a popup on a click outside it: that is a cancel.
    if (!m_ended && !m_dialogOpen)
        Cancel();
    QWidget::closeEvent(event);
}

bool CColourPopup::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = m_geometry.IndexAt(help->pos());
        // Only indexes from 0 up are looked up in the colour table; elsewhere a tip still showing
        // is taken away.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), QString::fromLatin1(ColourTable()[index].name),
                               this, m_geometry.CellRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CColourPopup::mouseMoveEvent(QMouseEvent *event)
{
    const int index = m_geometry.IndexAt(event->position().toPoint());
    // Places that belong to no entry leave the last hot one as it is.
    if (index != kIndexNone)
        ChangeSelection(index);
}

void CColourPopup::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (rect().contains(event->position().toPoint())) {
        const int index = m_geometry.IndexAt(event->position().toPoint());
        // A release inside the popup but on no entry accepts the one that is still hot.
        if (index != kIndexNone)
            ChangeSelection(index);
        Accept();
    } else {
        Cancel();
    }
}

void CColourPopup::keyPressEvent(QKeyEvent *event)
{
    const bool hasDefault = !m_defaultText.isEmpty();
    const bool hasCustom = !m_customText.isEmpty();
    switch (event->key()) {
    case Qt::Key_Right:
        // Arrow keys share ChangeSelection with the mouse, so a listener sees the same
        // selectionChanged for both.
        ChangeSelection(NavigatePopup(m_hot, PopupKey::Right, hasDefault, hasCustom));
        break;
    case Qt::Key_Left:
        ChangeSelection(NavigatePopup(m_hot, PopupKey::Left, hasDefault, hasCustom));
        break;
    case Qt::Key_Down:
        ChangeSelection(NavigatePopup(m_hot, PopupKey::Down, hasDefault, hasCustom));
        break;
    case Qt::Key_Up:
        ChangeSelection(NavigatePopup(m_hot, PopupKey::Up, hasDefault, hasCustom));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Accept();
        break;
    case Qt::Key_Escape:
        Cancel();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CColourPopup::DrawEdges(QPainter &painter, const QRect &rect, int index) const
{
    // Hot: a raised inner edge; chosen: a sunken outer edge.
    if (index == m_chosen)
        qDrawShadeRect(&painter, rect, palette(), true, 1);
    if (index == m_hot)
        qDrawShadeRect(&painter, rect.adjusted(1, 1, -1, -1), palette(), false, 1);
}

void CColourPopup::DrawCell(QPainter &painter, int index) const
{
    const QRect cell = m_geometry.CellRect(index);
    // The light background marks the chosen cell only while it is not hot as well.
    const bool chosenOnly = index == m_chosen && index != m_hot;
    painter.fillRect(cell, chosenOnly ? palette().light() : palette().button());
    DrawEdges(painter, cell, index);

    const int inset = m_geometry.margin + 1;
    const QRect swatch = cell.adjusted(inset, inset, -inset, -inset);
    const quint32 colour = ColourTable()[index].argb;
    if (colour == kTransparentColour)
        FillChecker(painter, swatch, 3);
    else
        painter.fillRect(swatch, Opaque(colour));
    painter.setPen(QPen(palette().dark().color(), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the given width and height, so the rectangle is
    // reduced to stay on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void CColourPopup::DrawTextButton(QPainter &painter, int index, const QRect &rect,
                                  const QString &text) const
{
    const int m = m_geometry.margin;
    QRect inner = rect;
    if (index == kIndexCustom) {
        // A separator line across the top, the button below it.
        painter.fillRect(rect.adjusted(0, 2 * m, 0, 0), palette().button());
        painter.setPen(palette().dark().color());
        painter.drawLine(rect.left() + 2 * m, rect.top() + m, rect.right() - 2 * m, rect.top() + m);
        painter.setPen(palette().light().color());
        painter.drawLine(rect.left() + 2 * m, rect.top() + m + 1, rect.right() - 2 * m,
                         rect.top() + m + 1);
        // With a margin of 2 the separator takes rows 2 and 3, counted from the top of rect, and
        // the button starts at row 4.
        inner = rect.adjusted(0, 2 * m, 0, 0);
    } else {
        painter.fillRect(rect, palette().light());
    }
    const bool chosenOnly = index == m_chosen && index != m_hot;
    painter.fillRect(inner.adjusted(1, 1, -1, -1), chosenOnly ? palette().light() : palette().button());
    if (index == kIndexDefault) {
        const QRect swatch = inner.adjusted(2 * m, 2 * m, -2 * m, -2 * m);
        if (m_default == kTransparentColour)
            FillChecker(painter, swatch, 3);
        else
            painter.fillRect(swatch, Opaque(m_default));
        painter.setPen(palette().dark().color());
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    painter.setPen(palette().buttonText().color());
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
    DrawEdges(painter, inner, index);
}

void CColourPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (!m_defaultText.isEmpty())
        DrawTextButton(painter, kIndexDefault, m_geometry.defaultButton, m_defaultText);
    for (int i = 0; i < kColourCount; ++i)
        DrawCell(painter, i);
    if (!m_customText.isEmpty())
        DrawTextButton(painter, kIndexCustom, m_geometry.customButton, m_customText);
    // Drawn last so that neither the background nor the entries can cover the window's edge.
    qDrawWinPanel(&painter, rect(), palette(), false);
}
