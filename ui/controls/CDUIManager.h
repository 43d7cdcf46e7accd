#pragma once

// The manager of a window that hosts windowless controls (a toolbar). The
// host hands it every event first; it keeps the control tree laid out,
// paints it through an off-screen bitmap that lives on between paints,
// turns mouse and keyboard input into control events, shows tooltips and
// tells its listeners about "click", "setfocus", "killfocus" and
// "windowinit". User-interface thread only.

#include <vector>

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/controls/ControlEvent.h"
#include "ui/controls/INotify.h"

class CWindowLessControl;

// Posted to the host so that roots replaced by Attach are deleted once the
// events that may still point to them are done.
inline constexpr int kDeletePendingControlsMessage = 0x8001;   // WM_APP + 1

// How a wheel turn becomes scroll events: one "scroll wheel" event, then
// `lines` "scroll" events, each with wParam 1 when the wheel turned toward
// the user (negative delta).
struct WheelScroll {
    int wParam = 0;
    int lines = 0;
};
WheelScroll WheelToScroll(int delta);

class CDUIManager {
public:
    CDUIManager();
    ~CDUIManager();
    CDUIManager(const CDUIManager &) = delete;
    CDUIManager &operator=(const CDUIManager &) = delete;

    // Takes root (owned from now on) for window; an earlier root is deleted
    // later. False without a window or a root.
    bool Attach(QWidget *window, CWindowLessControl *root);

    // Called by the host with each of its events before anything else; true
    // means the host does no more with it.
    bool MessageHandler(QEvent *event);

    void SetFocusControl(CWindowLessControl *control);
    void SendNotify(CWindowLessControl *sender, const CStdString &type, quintptr wParam = 0,
                    qintptr lParam = 0);
    void AddListener(INotify *listener);

    QWidget *GetHostWindow() const { return m_window; }
    CWindowLessControl *GetRoot() const { return m_root; }
    CWindowLessControl *GetFocusControl() const { return m_focus; }
    CWindowLessControl *GetHoverControl() const { return m_hover; }
    CWindowLessControl *GetCaptureControl() const { return m_capture; }
    QPoint GetLastMousePos() const { return m_lastMousePos; }

    bool IsLayoutNeeded() const { return m_layoutNeeded; }
    void SetLayoutNeeded(bool needed) { m_layoutNeeded = needed; }

    // The pause before a resting mouse counts as hovering: the tooltip's
    // wake-up delay once a tooltip has been shown, else 1000 ms.
    int HoverTime() const;

    // The event type the host sees for kDeletePendingControlsMessage.
    static QEvent::Type DeletePendingEventType();

private:
    void OnPaint(QEvent *event);
    void OnMouseMove(const QPoint &point, quint16 keyState);
    void OnMouseHover();
    void OnMouseLeave();
    void OnWheel(int delta);
    void OnClose();
    void DeletePending();
    void HideToolTip();
    TControlEvent MakeEvent(int type, CWindowLessControl *sender = nullptr) const;

    QPointer<QWidget> m_window;
    QImage m_offscreen;
    bool m_toolTipCreated = false;
    CWindowLessControl *m_root = nullptr;
    CWindowLessControl *m_focus = nullptr;
    CWindowLessControl *m_hover = nullptr;
    CWindowLessControl *m_capture = nullptr;
    CWindowLessControl *m_key = nullptr;
    QPoint m_lastMousePos;
    bool m_layoutNeeded = false;
    bool m_firstLayout = false;
    bool m_mouseTracking = false;
    QTimer m_hoverTimer;
    std::vector<INotify *> m_listeners;
    std::vector<CWindowLessControl *> m_delayedCleanup;
};
