/*
 * Builds a bar of buttons and separators and turns clicks on its controls into the buttonClicked
 * signal. A button's id is kept only as its decimal name: lookups go through FindButton, and
 * Notify parses the name back into the id. Events enter through event(), which offers them to the
 * manager first; the manager reports clicks to Notify. Adding a child only marks the layout as
 * needed and requests a paint, while Relayout places the children at once.
 */
#include "ui/controls/CDUIToolbar.h"

#include "ui/controls/CContainerUI.h"
#include "ui/controls/CHorizontalBarUI.h"
#include "ui/controls/CImageTextButtonUI.h"
#include "ui/controls/CLabelUI.h"

CDUIToolbar::CDUIToolbar(QWidget *parent) : CDUIHost(parent)
{
    // The click signal may travel queued to the main window.
    qRegisterMetaType<CWindowLessControl *>();
    // The bar paints everything itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(width(), m_toolbarHeight);

    m_root = new CHorizontalBarUI;
    m_root->SetName(QStringLiteral("Root"));
    m_root->SetInset(m_rootInset);
    m_root->SetChildSpacing(m_childSpacing);
    m_root->SetBkColor(kRootBkColor);
    m_root->SetBorderColor(kRootBorderColor);
    // The manager owns the root from here on. m_root stays a plain pointer for lookups, so
    // attaching another root through GetManager() would leave it pointing at a control due for
    // deletion.
    m_manager.Attach(this, m_root);
    m_manager.AddListener(this);
}

CDUIToolbar::~CDUIToolbar() = default;

void CDUIToolbar::SetToolbarHeight(int height)
{
    m_toolbarHeight = height;
    // With insets of 2 and 2, a height of 40 gives buttons 36 high, and the default 32 gives the
    // 28 that m_buttonHeight starts with. Buttons already in the bar keep their fixed rectangle.
    m_buttonHeight = height - m_rootInset.top() - m_rootInset.bottom();
    resize(width(), height);
}

bool CDUIToolbar::AddButton(unsigned id, const QString &caption, const QString &icon,
                            const QString &toolTip)
{
    const QString name = QString::number(id);
    // The duplicate test comes before the allocation, so a refused id leaves nothing to free.
    if (m_root->FindByName(name))
        return false;
    auto *button = new CImageTextButtonUI;
    button->SetName(name);
    button->SetBkImage(icon);
    button->SetInset(QMargins(2, 2, 2, 2));
    button->SetToolTip(toolTip);
    button->SetFixedRect(QRect(0, 0, m_buttonWidth, m_buttonHeight));
    button->SetTextInset(QMargins(2, 1, 2, 1));
    button->SetTextAlign(UIALIGN_MIDDLERIGHT);
    button->SetText(caption);
    m_root->Add(button);
    // Until a layout has run, GetPos, and with it ButtonRect, does not yet give the new button's
    // place in the bar.
    m_manager.SetLayoutNeeded(true);
    update();
    return true;
}

void CDUIToolbar::AddSeparator()
{
    auto *separator = new CContainerUI;
    // The width of 2 makes this a fixed child for the bar, not one that shares the free space. The
    // height can stay 0 because the bar stretches its children over its full inner height.
    separator->SetFixedRect(QRect(0, 0, 2, 0));
    separator->SetInset(QMargins(0, 1, 0, 1));
    separator->SetChildSpacing(0);
    auto *line = new CLabelUI;
    line->SetBkColor(kSeparatorFrom);
    line->SetBkColor2(kSeparatorTo);
    line->SetVerticalGradient(false);
    separator->Add(line);
    m_root->Add(separator);
    m_manager.SetLayoutNeeded(true);
    update();
}

CWindowLessControl *CDUIToolbar::FindButton(unsigned id) const
{
    return m_root->FindByName(QString::number(id));
}

void CDUIToolbar::SetButtonWidth(unsigned id, int width)
{
    if (CWindowLessControl *button = FindButton(id)) {
        // Position and height of the fixed rectangle are kept and only the width is replaced. It
        // takes effect when the bar is next laid out, for instance by Relayout.
        QRect fixed = button->GetFixedRect();
        fixed.setWidth(width);
        button->SetFixedRect(fixed);
    }
}

void CDUIToolbar::EnableButton(unsigned id, bool enabled)
{
    if (CWindowLessControl *button = FindButton(id)) {
        // Setting the state it already has returns before Invalidate, so repeated calls cause no
        // repaint.
        if (button->IsEnabled() == enabled)
            return;
        button->SetEnabled(enabled);
        button->Invalidate();
    }
}

bool CDUIToolbar::IsButtonEnabled(unsigned id) const
{
    const CWindowLessControl *button = FindButton(id);
    // An id without a button counts as disabled.
    return button && button->IsEnabled();
}

bool CDUIToolbar::GetNewButtonRect(QRect &rect) const
{
    const CWindowLessControl *button = FindButton(kNewButtonId);
    if (!button)
        return false;
    // Written only on success; when the button is missing the caller's rectangle keeps its old
    // value.
    rect = button->GetPos();
    return true;
}

QRect CDUIToolbar::ButtonRect(unsigned id) const
{
    const CWindowLessControl *button = FindButton(id);
    return button ? button->GetPos() : QRect();
}

void CDUIToolbar::Relayout()
{
    m_root->SetPos(rect());
    update();
}

void CDUIToolbar::Notify(TNotifyMsg msg)
{
    if (msg.sType != CStdString(L"click") || !msg.pSender)
        return;
    bool ok = false;
    const unsigned id = msg.pSender->GetName().toUInt(&ok, 10);
    // A sender whose name is not a decimal number is reported with id 0: "61441" gives 61441,
    // "Root" gives 0.
    emit buttonClicked(ok ? id : 0u, msg.pSender);
}

bool CDUIToolbar::event(QEvent *event)
{
    if (m_manager.MessageHandler(event))
        return true;
    return CDUIHost::event(event);
}
