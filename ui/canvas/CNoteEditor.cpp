#include "ui/canvas/CNoteEditor.h"

#include <algorithm>

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "page/CWText.h"

CNoteEditor::CNoteEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("NoteEditor"));
    setAccessibleName(QStringLiteral("Note text"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It grows with its text instead (FitHeight); the cursor stays in view
    // once it reaches the bottom of the canvas.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &CNoteEditor::FitHeight);
    hide();
}

void CNoteEditor::Place(const QRect &rect)
{
    m_leastHeight = rect.height();
    setGeometry(rect);
    FitHeight();
}

void CNoteEditor::FitHeight()
{
    // Every line of the text in view, as the note will grow to hold it.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int wanted = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin())
                       + 2 * frameWidth() + fontMetrics().lineSpacing() / 2;
    const int room = parentWidget() ? parentWidget()->height() - y() : wanted;
    const int height = std::clamp(wanted, m_leastHeight, std::max(m_leastHeight, room));
    if (height != this->height())
        resize(width(), height);
}

void CNoteEditor::Begin(const CWText &note, const QRect &rect)
{
    QFont font = note.MakeFont(note.CanvasFontSize() > 0 ? note.CanvasFontSize() : 12.0);
    setFont(font);
    // The note's own colour on a light ground that shows the box is being
    // edited; a pale text gets a dark ground.
    const QColor ink = QColor::fromRgba(note.ForeColor()).toRgb();
    const QColor ground = ink.lightness() > 170 ? QColor(40, 40, 40) : QColor(255, 255, 255);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, QColor(ink.red(), ink.green(), ink.blue()));
    colours.setColor(QPalette::Base, ground);
    setPalette(colours);
    setPlainText(note.Text());
    selectAll();
    Place(rect);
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
