#pragma once

// The event record that the toolbar's manager hands to windowless controls,
// and the fixed event type values. A control that does not handle an event
// passes it on to its parent control.

#include <QPoint>
#include <QtGlobal>

class CWindowLessControl;

enum ControlEventType : int {
    UIEVENT_MOUSEMOVE = 1,
    UIEVENT_MOUSELEAVE = 2,
    UIEVENT_MOUSEENTER = 3,
    UIEVENT_MOUSEHOVER = 4,
    UIEVENT_KEYDOWN = 5,
    UIEVENT_KEYUP = 6,
    UIEVENT_CHAR = 7,
    UIEVENT_KILLFOCUS = 9,
    UIEVENT_SETFOCUS = 10,
    UIEVENT_BUTTONDOWN = 11,
    UIEVENT_BUTTONUP = 12,
    UIEVENT_DBLCLICK = 13,
    UIEVENT_SCROLL = 15,
    UIEVENT_SCROLLWHEEL = 17,
    UIEVENT_WINDOWSIZE = 18,
    UIEVENT_SETCURSOR = 19,
};

struct tagControlEvent {
    int type = 0;
    CWindowLessControl *sender = nullptr;
    qint64 timestamp = 0;   // monotonic milliseconds
    QPoint ptMouse;         // host client coordinates; the last known one for non-mouse events
    quint16 chKey = 0;      // character or key code
    quint16 wKeyState = 0;  // mouse buttons and Shift/Ctrl/Alt
    quintptr wParam = 0;
    qintptr lParam = 0;
};
using TControlEvent = tagControlEvent;

// Milliseconds of a monotonic clock, for event and notification timestamps.
qint64 ControlTickCount();
