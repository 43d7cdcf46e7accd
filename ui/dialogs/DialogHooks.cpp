#include "ui/dialogs/DialogHooks.h"

#include <QApplication>

#include "page/CWText.h"
#include "ui/dialogs/CPageText.h"

void InstallTextSheet()
{
    CWText::SetPropertiesEditor([](CWTextProperties &values) {
        return CPageText::RunSheet(QApplication::activeWindow(), values);
    });
}
