#pragma once

// An edit box for a decimal number between a minimum and a maximum (0 and
// 5000 unless set) with up to `decimals` places (2 unless set). Keys and
// typed characters are filtered so that only a number can be typed;
// pasted text is read as a number; leaving the box with an empty, partial
// or out-of-range entry puts the closest valid value in, says so and keeps
// the focus in the box. The rules themselves are in NumberEditRules.h.

#include <QLineEdit>

class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    static inline const QString kDefaultErrorMessage =
        QStringLiteral("Invalida number entry! Closest value inserted.");

    explicit CNumberEdit(QWidget *parent = nullptr);

    void SetRange(double minimum, double maximum);
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    void SetDecimals(int decimals) { m_decimals = decimals; }
    int Decimals() const { return m_decimals; }
    void SetErrorMessage(const QString &message) { m_errorMessage = message; }
    const QString &ErrorMessage() const { return m_errorMessage; }

    // Corrects the text silently (as leaving the box would), then reads it.
    double GetValue();
    // Shows value formatted (and clamped).
    void SetValue(double value);
    // Sets any text: it is read as a number, clamped and shown formatted.
    void SetText(const QString &text);
    // Pastes the clipboard's text as a number replacing the whole text.
    void Paste();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    double m_minimum = 0;
    double m_maximum = 5000;
    int m_decimals = 2;
    QString m_errorMessage = kDefaultErrorMessage;
};
