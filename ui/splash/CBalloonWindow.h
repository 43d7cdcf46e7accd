#pragma once

// The window of a balloon tip: a rounded bubble with a stem, an information
// icon, the bold title "Pagora", a close button and the wrapped text. It
// never takes the focus from the window it points into.

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

class CBalloonWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStemHeight = 12;
    static constexpr int kStemOffset = 18;   // from the bubble's left edge to the stem's tip

    CBalloonWindow(QWidget *owner, int maxTextWidth);

    void SetText(const QString &text);
    QString Text() const;
    QString Title() const;
    // Places the bubble so that its stem's tip is at screenPoint: below the
    // point, or above it when the screen has no room below.
    void PointAt(const QPoint &screenPoint);
    bool StemOnTop() const { return m_stemOnTop; }
    QToolButton *CloseButton() const { return m_close; }

signals:
    void closeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void UpdateMargins();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QToolButton *m_close = nullptr;
    bool m_stemOnTop = true;
};
