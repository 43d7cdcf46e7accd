#include "ui/dialogs/CNumberEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "app/base/IUserPrompt.h"
#include "ui/dialogs/NumberEditRules.h"

CNumberEdit::CNumberEdit(QWidget *parent) : QLineEdit(parent)
{
    // Text arrives only through the filtered keys and the paste rule.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CNumberEdit::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

double CNumberEdit::GetValue()
{
    const LeaveCorrection correction = CorrectOnLeave(text(), m_minimum, m_maximum);
    if (correction.corrected)
        SetValue(correction.value);
    return ReadNumber(text()).value;
}

void CNumberEdit::SetValue(double value)
{
    SetText(FormatNumber(value, m_decimals));
}

void CNumberEdit::SetText(const QString &text)
{
    setText(NormalisedNumberText(text, m_minimum, m_maximum, m_decimals));
}

void CNumberEdit::Paste()
{
    if (isReadOnly())
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) {
        paste();
        return;
    }
    SetText(PastedNumberText(data->text(), m_minimum, m_maximum, m_decimals));
    end(false);
}

void CNumberEdit::keyPressEvent(QKeyEvent *event)
{
    // The dialog's own keys (Tab, Enter, Escape) go on to the dialog.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    bool selectAllKey = false;
    if (!NumberKeyPasses(event->key(), event->modifiers(), &selectAllKey)) {
        event->accept();
        return;
    }
    if (selectAllKey) {
        selectAll();
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed[0].isPrint()) {
        // The character replaces the selection, so it is judged against the
        // text without it.
        QString rest = text();
        int caret = cursorPosition();
        if (hasSelectedText()) {
            caret = selectionStart();
            rest.remove(caret, selectedText().size());
        }
        if (!NumberCharAllowed(rest, caret, typed[0], m_decimals)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CNumberEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window taking over (a menu, a message, another program) is no
    // leaving of the box: the focus comes back here afterwards.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (isReadOnly())
        return;
    const LeaveCorrection correction = CorrectOnLeave(text(), m_minimum, m_maximum);
    if (!correction.corrected)
        return;
    SetValue(correction.value);
    ShowMessage(m_errorMessage);
    // The focus change under way ends first; then the box takes the focus
    // back with its text selected.
    QPointer<CNumberEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        self->setFocus(Qt::OtherFocusReason);
        self->selectAll();
    });
}

void CNumberEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void CNumberEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The menu's Paste goes through the paste rule as Ctrl+V does.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &CNumberEdit::Paste);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
