/*
 * Drives a tree of windowless controls inside one real Qt window. MessageHandler receives the
 * window's events, finds the control concerned and sends it a TControlEvent, while SendNotify
 * tells the listeners. Focus, hover, capture and key targets are raw pointers into the tree, and
 * later events are routed by them. Attach must come first, because without a window MessageHandler
 * handles nothing. Layout is only marked as needed and then done in the next paint, which draws
 * through an off-screen image. A replaced tree is deleted later, through a posted event.
 */
#include "ui/controls/CDUIManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include "ui/controls/CWindowLessControl.h"

WheelScroll WheelToScroll(int delta)
{
    const int magnitude = delta < 0 ? -delta : delta;
    // Direction is 1 for a negative delta and 0 otherwise; lines are rounded up per 40 units. A
    // delta of -120 gives {1, 3}, since 159 / 40 is 3, a delta of 1 still gives one line, and 0
    // gives none.
    return {delta < 0 ? 1 : 0, (magnitude + 39) / 40};
}

namespace {

quint16 KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // The Windows MK_* bits; no control reads them, they are passed for
    // completeness.
    quint16 state = 0;
    // The bits add up: left button with Ctrl held gives 0x0009.
    if (buttons & Qt::LeftButton) state |= 0x0001;
    if (buttons & Qt::RightButton) state |= 0x0002;
    if (modifiers & Qt::ShiftModifier) state |= 0x0004;
    if (modifiers & Qt::ControlModifier) state |= 0x0008;
    if (buttons & Qt::MiddleButton) state |= 0x0010;
    if (modifiers & Qt::AltModifier) state |= 0x0020;
    return state;
}

} // namespace

QEvent::Type CDUIManager::DeletePendingEventType()
{
    // Registered once per process. Qt may return another number if the wanted one is taken, so
    // compare against this function, not the constant.
    static const auto type = QEvent::Type(QEvent::registerEventType(QEvent::User + kDeletePendingControlsMessage));
    return type;
}

CDUIManager::CDUIManager()
{
    // Single shot: one rest of the mouse gives one hover, until the next move starts the timer
    // again.
    m_hoverTimer.setSingleShot(true);
    QObject::connect(&m_hoverTimer, &QTimer::timeout, [this] { OnMouseHover(); });
}

CDUIManager::~CDUIManager()
{
    m_hoverTimer.stop();
    HideToolTip();
    // Trees still waiting for their posted event are deleted here; the current root is owned too
    // and goes last.
    DeletePending();
    delete m_root;
}

int CDUIManager::HoverTime() const
{
    // Until a tooltip has been shown the wait is a fixed 1000 ms; after that the style's own delay
    // applies.
    if (m_toolTipCreated && m_window)
        return m_window->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, m_window);
    return 1000;
}

bool CDUIManager::Attach(QWidget *window, CWindowLessControl *root)
{
    if (!window || !root)
        return false;
    // Runs while m_window and the old tree are still in place, so the old focus control gets its
    // kill-focus event. The other pointers are dropped without any event.
    SetFocusControl(nullptr);
    m_key = m_hover = m_capture = nullptr;
    // Attaching the same root again must not queue it for deletion.
    if (m_root && m_root != root) {
        // Events still being handled may point into the old tree.
        m_delayedCleanup.push_back(m_root);
        QCoreApplication::postEvent(window, new QEvent(DeletePendingEventType()));
    }
    m_window = window;
    m_root = root;
    // The next paint lays out again and, as this is a first layout, sends windowinit.
    m_layoutNeeded = true;
    m_firstLayout = true;
    m_offscreen = QImage();
    root->SetManager(this);
    root->SetPos(window->rect());
    root->Invalidate();
    return true;
}

void CDUIManager::AddListener(INotify *listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

// Listeners are called one after another before this returns, in the order they were added.
void CDUIManager::SendNotify(CWindowLessControl *sender, const CStdString &type, quintptr wParam,
                             qintptr lParam)
{
    TNotifyMsg msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.dwTimestamp = ControlTickCount();
    msg.ptMouse = m_lastMousePos;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // A copy: a listener may add listeners while it is told.
    const std::vector<INotify *> listeners = m_listeners;
    for (INotify *listener : listeners)
        listener->Notify(msg);
}

TControlEvent CDUIManager::MakeEvent(int type, CWindowLessControl *sender) const
{
    TControlEvent event;
    event.type = type;
    event.sender = sender;
    event.timestamp = ControlTickCount();
    event.ptMouse = m_lastMousePos;
    return event;
}

void CDUIManager::SetFocusControl(CWindowLessControl *control)
{
    // The window takes keyboard focus even when control is null or already focused, as this
    // precedes the early return.
    if (m_window && !m_window->hasFocus())
        m_window->setFocus(Qt::OtherFocusReason);
    if (control == m_focus)
        return;
    if (m_focus) {
        // The sender of the kill-focus event is the control about to gain focus, or null. m_focus
        // still names the old control during both calls below.
        TControlEvent event = MakeEvent(UIEVENT_KILLFOCUS, control);
        CWindowLessControl *old = m_focus;
        old->Event(event);
        SendNotify(old, CStdString(L"killfocus"));
        m_focus = nullptr;
    }
    // A control of another manager, or a hidden or disabled one, is refused, and then no control
    // has the focus.
    if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
        m_focus = control;
        TControlEvent event = MakeEvent(UIEVENT_SETFOCUS, control);
        control->Event(event);
        SendNotify(control, CStdString(L"setfocus"));
    }
}

void CDUIManager::HideToolTip()
{
    if (m_toolTipCreated)
        QToolTip::hideText();
}

// Returns true for the delete event, paint, resize and tooltip, and false for everything else,
// even when a control was told of the event.
bool CDUIManager::MessageHandler(QEvent *event)
{
    if (!m_window)
        return false;
    // Tested apart from the switch because the type is known only at run time and cannot be a case
    // label.
    if (event->type() == DeletePendingEventType()) {
        DeletePending();
        return true;
    }
    switch (event->type()) {
    case QEvent::Paint:
        OnPaint(event);
        return true;
    case QEvent::Resize:
        if (m_focus) {
            TControlEvent e = MakeEvent(UIEVENT_WINDOWSIZE);
            m_focus->Event(e);
        }
        // Layout waits for the paint, so a run of resizes before it costs one layout.
        m_layoutNeeded = true;
        m_window->update();
        return true;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_mouseTracking)
            m_mouseTracking = true;
        // Hovering means resting: every move starts the wait again.
        m_hoverTimer.start(HoverTime());
        OnMouseMove(mouse->position().toPoint(), KeyStateOf(mouse->buttons(), mouse->modifiers()));
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_window->setFocus(Qt::MouseFocusReason);
        m_lastMousePos = mouse->position().toPoint();
        if (!m_root)
            return false;
        if (CWindowLessControl *control = m_root->FindControlAt(m_lastMousePos)) {
            // From here until the release, moves and the button-up go to this control, even when
            // the pointer is outside it.
            m_capture = control;
            SetFocusControl(control);
            TControlEvent e = MakeEvent(UIEVENT_BUTTONDOWN);
            e.wKeyState = KeyStateOf(mouse->buttons(), mouse->modifiers());
            e.wParam = e.wKeyState;
            // Packs y into the high 16 bits and x into the low ones: x 10, y 5 gives 5 * 65536 +
            // 10 = 327690.
            e.lParam = qintptr(quint32(m_lastMousePos.y()) << 16 | quint16(m_lastMousePos.x()));
            control->Event(e);
            // Qt grabs the mouse for the widget a button went down on.
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_lastMousePos = mouse->position().toPoint();
        if (CWindowLessControl *control = m_capture) {
            // Cleared before the event, so the handler already runs without capture.
            m_capture = nullptr;
            TControlEvent e = MakeEvent(UIEVENT_BUTTONUP);
            e.wKeyState = KeyStateOf(mouse->buttons(), mouse->modifiers());
            control->Event(e);
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_lastMousePos = mouse->position().toPoint();
        if (!m_root)
            return false;
        if (CWindowLessControl *control = m_root->FindControlAt(m_lastMousePos)) {
            TControlEvent e = MakeEvent(UIEVENT_DBLCLICK);
            e.wKeyState = KeyStateOf(mouse->buttons(), mouse->modifiers());
            control->Event(e);
            // Qt sends another release after a double click; the capture lets this control receive
            // it as a button-up.
            m_capture = control;
        }
        return false;
    }
    case QEvent::Leave:
        OnMouseLeave();
        return false;
    case QEvent::ToolTip:
        // Tooltips are the manager's own: Qt's widget tooltip stays out.
        return true;
    case QEvent::Wheel:
        OnWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
        return false;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_focus) {
            TControlEvent e = MakeEvent(UIEVENT_KEYDOWN);
            // chKey keeps only the low 16 bits: Qt::Key_Return, 0x01000004, becomes 4. wParam
            // holds the full value.
            e.chKey = quint16(key->key());
            e.wParam = quintptr(key->key());
            CWindowLessControl *target = m_focus;
            target->Event(e);
            // Remembers who got the key down, so the key up reaches the same control even if the
            // focus moves in between.
            m_key = target;
            const QString text = key->text();
            // The key-down handler may have moved or dropped the focus, so m_focus is read afresh
            // and the character goes to whichever control holds it now.
            if (!text.isEmpty() && text.at(0).isPrint() && m_focus) {
                TControlEvent c = MakeEvent(UIEVENT_CHAR);
                c.chKey = text.at(0).unicode();
                c.wParam = c.chKey;
                m_focus->Event(c);
            }
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_key) {
            TControlEvent e = MakeEvent(UIEVENT_KEYUP);
            e.chKey = quint16(key->key());
            e.wParam = quintptr(key->key());
            CWindowLessControl *target = m_key;
            m_key = nullptr;
            target->Event(e);
        }
        return false;
    }
    case QEvent::Close:
        OnClose();
        return false;
    default:
        return false;
    }
}

void CDUIManager::OnPaint(QEvent *event)
{
    auto *paint = static_cast<QPaintEvent *>(event);
    const QRect update = paint->rect();
    if (update.isEmpty())
        return;
    if (m_layoutNeeded) {
        const QRect client = m_window->rect();
        if (!client.isEmpty() && m_root) {
            m_root->SetPos(client);
            // Cleared before windowinit goes out, so a new layout request made by a listener is
            // not lost; line by line order matters here.
            m_layoutNeeded = false;
            if (m_firstLayout) {
                m_firstLayout = false;
                SendNotify(m_root, CStdString(L"windowinit"));
            }
        }
        m_offscreen = QImage();
    }
    const qreal ratio = m_window->devicePixelRatioF();
    const QSize pixels = m_window->size() * ratio;
    // The buffer is sized in device pixels and made anew when the window size or screen scale
    // changes its pixel size.
    if (m_offscreen.isNull() || m_offscreen.size() != pixels) {
        m_offscreen = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_offscreen.setDevicePixelRatio(ratio);
    }
    {
        QPainter dc(&m_offscreen);
        dc.setClipRect(update);
        // Source mode replaces the pixels kept from the last paint with transparency; the default
        // mode would leave them as they were.
        dc.setCompositionMode(QPainter::CompositionMode_Source);
        dc.fillRect(update, Qt::transparent);
        dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (m_root)
            m_root->Paint(&dc, update);
    }
    {
        QPainter screen(m_window);
        // The target is in logical units, the source in device pixels: at ratio 2, a 20 by 20 area
        // at (10, 10) is read from (20, 20), 40 by 40.
        screen.drawImage(update, m_offscreen,
                         QRectF(update.topLeft() * ratio, update.size() * ratio));
    }
    if (m_layoutNeeded)
        m_window->update();
}

void CDUIManager::OnMouseMove(const QPoint &point, quint16 keyState)
{
    m_lastMousePos = point;
    CWindowLessControl *control = m_root ? m_root->FindControlAt(point) : nullptr;
    if (control != m_hover) {
        if (m_hover) {
            TControlEvent leave = MakeEvent(UIEVENT_MOUSELEAVE, control);
            CWindowLessControl *old = m_hover;
            // Hover is cleared before the leave event and set only after the enter event, so
            // neither handler finds its own control in m_hover.
            m_hover = nullptr;
            old->Event(leave);
        }
        HideToolTip();
        if (control) {
            TControlEvent enter = MakeEvent(UIEVENT_MOUSEENTER);
            control->Event(enter);
            m_hover = control;
        }
    }
    // Capture redirects only the move event; enter and leave still follow the control under the
    // pointer.
    CWindowLessControl *target = m_capture ? m_capture : control;
    if (target) {
        TControlEvent move = MakeEvent(UIEVENT_MOUSEMOVE);
        move.wKeyState = keyState;
        target->Event(move);
    }
    // Qt has no separate set-cursor message: the cursor is settled with
    // every move.
    if (control && (control->GetControlFlags() & UIFLAG_SETCURSOR)) {
        TControlEvent cursor = MakeEvent(UIEVENT_SETCURSOR);
        cursor.wKeyState = keyState;
        control->Event(cursor);
    } else if (m_window && !m_capture) {
        // During a capture the cursor is left alone, so a drag keeps its shape when it runs off
        // the control.
        m_window->unsetCursor();
    }
}

void CDUIManager::OnMouseHover()
{
    m_mouseTracking = false;
    if (!m_root || !m_window)
        return;
    CWindowLessControl *control = m_root->FindControlAt(m_lastMousePos);
    if (!control)
        return;
    if (m_hover) {
        // The event goes to the hovered control, with the control now under the pointer as sender;
        // the tooltip text comes from the latter.
        TControlEvent hover = MakeEvent(UIEVENT_MOUSEHOVER, control);
        m_hover->Event(hover);
    }
    const QString tip = control->GetToolTip();
    if (tip.isEmpty())
        return;
    m_toolTipCreated = true;
    // The control's rectangle bounds the tooltip: Qt hides it once the pointer leaves that area.
    QToolTip::showText(m_window->mapToGlobal(m_lastMousePos), tip, m_window, control->GetPos());
}

void CDUIManager::OnMouseLeave()
{
    m_hoverTimer.stop();
    HideToolTip();
    // Replays a move to a point outside the window to end the hover. After a hover timeout
    // m_mouseTracking is already false, and the block below sends the leave event instead.
    if (m_mouseTracking)
        OnMouseMove(QPoint(-1, -1), 0);
    m_mouseTracking = false;
    if (m_hover) {
        TControlEvent leave = MakeEvent(UIEVENT_MOUSELEAVE);
        CWindowLessControl *old = m_hover;
        m_hover = nullptr;
        old->Event(leave);
    }
}

void CDUIManager::OnWheel(int delta)
{
    if (!m_focus)
        return;
    const WheelScroll scroll = WheelToScroll(delta);
    // The focused control gets one wheel event, then one scroll event per line; a delta of -120
    // sends three with wParam 1. m_focus is checked each time because a handler may drop the
    // focus.
    TControlEvent wheel = MakeEvent(UIEVENT_SCROLLWHEEL);
    wheel.wParam = quintptr(scroll.wParam);
    m_focus->Event(wheel);
    for (int i = 0; i < scroll.lines && m_focus; ++i) {
        TControlEvent line = MakeEvent(UIEVENT_SCROLL);
        line.wParam = quintptr(scroll.wParam);
        m_focus->Event(line);
    }
    // Scrolling can bring another control under a still pointer, so the last position is run again
    // to settle hover and cursor.
    OnMouseMove(m_lastMousePos, 0);
}

void CDUIManager::OnClose()
{
    if (m_hover) {
        TControlEvent leave = MakeEvent(UIEVENT_MOUSELEAVE);
        CWindowLessControl *old = m_hover;
        m_hover = nullptr;
        old->Event(leave);
    }
    if (m_capture) {
        // A press in progress is ended with a button-up, so the control is not left waiting for a
        // release.
        TControlEvent up = MakeEvent(UIEVENT_BUTTONUP);
        CWindowLessControl *old = m_capture;
        m_capture = nullptr;
        old->Event(up);
    }
    // Must precede handing focus to the parent, since this call may itself pull keyboard focus
    // into the window.
    SetFocusControl(nullptr);
    if (m_window && m_window->parentWidget())
        m_window->parentWidget()->setFocus(Qt::OtherFocusReason);
}

void CDUIManager::DeletePending()
{
    // Called from the posted event, once the handlers that might still use the old tree have
    // returned, or from the destructor.
    for (CWindowLessControl *control : m_delayedCleanup)
        delete control;
    m_delayedCleanup.clear();
}
