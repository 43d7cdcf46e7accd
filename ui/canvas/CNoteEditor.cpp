#include "ui/canvas/CNoteEditor.h"

#include <QKeyEvent>
#include <QTextCursor>

#include "page/CWText.h"

CNoteEditor::CNoteEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("NoteEditor"));
    setAccessibleName(QStringLiteral("Note text"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    hide();
}

void CNoteEditor::Begin(const CWText &note, const QRect &rect)
{
    QFont font = note.MakeFont(note.CanvasFontSize() > 0 ? note.CanvasFontSize() : 12.0);
    setFont(font);
    // The note's own colour on a light ground that shows the box is being
    // edited; a pale text gets a dark ground.
    const QColor ink = QColor::fromRgba(note.ForeColor()).toRgb();
    const QColor ground = ink.lightness() > 170 ? QColor(40, 40, 40, 230) : QColor(255, 255, 255, 235);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor(ink.red(), ink.green(), ink.blue()));
    colours.setColor(QPalette::Base, ground);
    setPalette(colours);
    setPlainText(note.Text());
    selectAll();
    setGeometry(rect);
    m_editing = true;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void CNoteEditor::Finish(bool commit)
{
    if (!m_editing)
        return;
    m_editing = false;
    const QString text = toPlainText();
    hide();
    if (commit)
        emit committed(text);
    else
        emit cancelled();
}

void CNoteEditor::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        Finish(true);
        event->accept();
        return;
    }
    if (enter) {
        // A note holds several lines: Shift+Enter starts the next one.
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Finish(false);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CNoteEditor::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A click elsewhere ends the edit as Enter does; a menu or a popup of
    // this window taking the focus for a moment does not.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MenuBarFocusReason)
        Finish(true);
}
