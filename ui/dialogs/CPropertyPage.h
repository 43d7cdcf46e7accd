#pragma once

// One page of a property sheet (CPropertySheet): a widget with a tab
// caption and the hooks the sheet calls. OnInitDialog runs when the page is
// first shown; OnKillActive when the user leaves the page or presses OK
// (false keeps the sheet open on the page); OnOK after that on OK (false
// keeps the sheet open); OnCancel when the sheet is cancelled or closed.

#include <QWidget>

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString &caption, QWidget *parent = nullptr);

    const QString &Caption() const { return m_caption; }
    bool IsInitialised() const { return m_initialised; }

    virtual void OnInitDialog() {}
    virtual bool OnKillActive() { return true; }
    virtual bool OnOK() { return true; }
    virtual void OnCancel() {}

    // Runs OnInitDialog once, if it has not run yet.
    void EnsureInitialised();

    // The range check of an integer entry, as dialogs check typed numbers:
    // outside [minimum, maximum] it says "Please enter an integer between
    // minimum and maximum.", puts the focus into the control and fails.
    static bool CheckIntegerRange(QWidget *control, qint64 value, qint64 minimum, qint64 maximum);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_caption;
    bool m_initialised = false;
};
