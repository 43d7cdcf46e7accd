#pragma once

// A toolbar: one window holding a horizontal bar of windowless image-text
// buttons and separators, run by its own CDUIManager. A click on a button
// is reported as buttonClicked(id) — the toolbar-click message, numbered
// kToolbarClickMessage where messages are listed.
//
//   CDUIToolbar bar(parent);
//   bar.SetToolbarHeight(40);
//   bar.SetDefaultButtonWidth(90);
//   bar.AddButton(61441, "New    ", "dui_button_new_normal.png", "Create a new Kestrine project");
//   bar.AddSeparator();
//   connect(&bar, &CDUIToolbar::buttonClicked, ...);

#include <QRect>

#include "ui/controls/CDUIHost.h"
#include "ui/controls/CDUIManager.h"
#include "ui/controls/INotify.h"

class CHorizontalBarUI;
class CWindowLessControl;

// The toolbar-click message of the main window (WM_APP + 100).
inline constexpr int kToolbarClickMessage = 0x8064;

class CDUIToolbar : public CDUIHost, public INotify {
    Q_OBJECT
public:
    // The id of the New button, below which the start hint is shown.
    static constexpr unsigned kNewButtonId = 61441;
    static constexpr quint32 kRootBkColor = 0xFF646464;
    static constexpr quint32 kRootBorderColor = 0xFF4C4C4C;
    static constexpr quint32 kSeparatorFrom = 0xFF808080;
    static constexpr quint32 kSeparatorTo = 0xFFFFFFFF;

    explicit CDUIToolbar(QWidget *parent = nullptr);
    ~CDUIToolbar() override;

    // The bar's height (32 by default); buttons added later are this high
    // minus the bar's top and bottom inset. Resizes the window to it.
    void SetToolbarHeight(int height);
    int GetToolbarHeight() const { return m_toolbarHeight; }
    // The width of buttons added later (32 by default).
    void SetDefaultButtonWidth(int width) { m_buttonWidth = width; }
    int GetDefaultButtonWidth() const { return m_buttonWidth; }
    int GetButtonHeight() const { return m_buttonHeight; }

    // Adds an image-text button named with id in decimal; false (and
    // nothing added) when a control of that name is already there.
    bool AddButton(unsigned id, const QString &caption, const QString &icon, const QString &toolTip);
    void AddSeparator();
    void SetButtonWidth(unsigned id, int width);
    void EnableButton(unsigned id, bool enabled);
    bool IsButtonEnabled(unsigned id) const;
    // The New button's position in the toolbar's client coordinates.
    bool GetNewButtonRect(QRect &rect) const;
    // The position of the button with id; an empty rectangle when there is none.
    QRect ButtonRect(unsigned id) const;

    // Lays the bar out over the client area now (after filling the toolbar).
    void Relayout();

    CHorizontalBarUI *GetRoot() const { return m_root; }
    CDUIManager &GetManager() { return m_manager; }

    void Notify(TNotifyMsg msg) override;

signals:
    // A toolbar button was clicked; sender is the button control.
    void buttonClicked(unsigned id, CWindowLessControl *sender);

protected:
    bool event(QEvent *event) override;

private:
    CWindowLessControl *FindButton(unsigned id) const;

    CDUIManager m_manager;
    CHorizontalBarUI *m_root = nullptr;   // owned by the manager
    QMargins m_rootInset{2, 2, 2, 2};
    int m_toolbarHeight = 32;
    int m_buttonWidth = 32;
    int m_buttonHeight = 28;
    int m_childSpacing = 2;
};
