#pragma once

// A window control that behaves as a push button: it repaints after every
// state change, and a double click counts as a second press (so its release
// is a second click).

#include "ui/controls/CControl.h"

class CButtonBase : public CControl {
    Q_OBJECT
public:
    explicit CButtonBase(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
};
