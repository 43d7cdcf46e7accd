#pragma once

// Listeners of a toolbar's manager receive its notifications: "click",
// "setfocus", "killfocus" and "windowinit".

#include <QPoint>
#include <QtGlobal>

#include "ui/lumbric/CStdString.h"

class CWindowLessControl;

struct tagNotifyMsg {
    CStdString sType;
    CWindowLessControl *pSender = nullptr;
    qint64 dwTimestamp = 0;
    QPoint ptMouse;
    quintptr wParam = 0;
    qintptr lParam = 0;
};
using TNotifyMsg = tagNotifyMsg;

class INotify {
public:
    virtual ~INotify() = default;
    virtual void Notify(TNotifyMsg msg) = 0;
};
