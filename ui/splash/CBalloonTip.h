#pragma once

// The balloon tip with which the main window points at a control for a
// moment: a small frameless popup titled "Pagora" with an information icon,
// the hint text (wrapped at 100 pixels) and a close button, whose stem
// points at the given screen point. A shown tip goes away by itself after
// its life time (2 s); a second tip replaces the first.
//
//   CBalloonTip balloon;
//   balloon.Create(mainWindow);
//   balloon.ShowBelow(addPageButton, "Click here to add page, ...");

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class CBalloonWindow;

class CBalloonTip : public QObject {
    Q_OBJECT
public:
    static constexpr int kLifeTimeMs = 2000;
    static constexpr int kMaxTipWidth = 100;

    explicit CBalloonTip(QObject *parent = nullptr);
    ~CBalloonTip() override;

    // Makes the tip window owned by owner, once.
    void Create(QWidget *owner);
    bool IsCreated() const { return !m_window.isNull(); }

    // Shows text with the stem at a screen point; nothing before Create.
    void ShowAt(const QPoint &screenPoint, const QString &text);
    // Shows text below the horizontal middle of window's bottom edge.
    void ShowBelow(QWidget *window, const QString &text);
    // Takes the tip away and destroys its window (a later show needs Create).
    void Hide();
    // Takes the tip away when it has been shown longer than its life time;
    // true when it did. The main window calls it when idle; the tip also
    // arms a timer of its own.
    bool ExpireIfDue();

    bool IsShown() const { return m_shown; }
    QString Text() const;
    QPoint Point() const { return m_point; }
    // The tip's window, for the owner's layout and for tests.
    QWidget *Window() const;

private:
    void Deactivate();

    QPointer<CBalloonWindow> m_window;
    QPointer<QWidget> m_owner;
    bool m_shown = false;
    QElapsedTimer m_shownAt;
    QPoint m_point;
    QTimer m_expiry;
};
