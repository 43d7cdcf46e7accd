#pragma once

// The in-place editor of a text note on the page canvas: a borderless text
// box laid over the note in the note's font and colour. Enter ends the edit
// (committed), Shift+Enter starts a new line, Esc cancels (cancelled); the
// focus leaving the box ends the edit as Enter does. Either signal comes
// once per edit. The canvas takes the text into the note; the box itself
// changes nothing.
//
// User-interface thread only.

#include <QPlainTextEdit>

class CWText;

class CNoteEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CNoteEditor(QWidget *parent = nullptr);

    // Shows the box over rect (canvas pixels) with note's text, font and
    // colour, all of the text selected, and gives it the focus.
    void Begin(const CWText &note, const QRect &rect);
    bool IsEditing() const { return m_editing; }
    // Puts the box over rect (the canvas moved or zoomed); it grows down
    // from there as lines are added, within its parent.
    void Place(const QRect &rect);
    // Ends the edit as Enter or Esc would.
    void Finish(bool commit);

signals:
    void committed(const QString &text);
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void FitHeight();

    bool m_editing = false;
    int m_leastHeight = 0;
};
