#include "ui/dialogs/CDesktopResultOpener.h"

#include <QDesktopServices>
#include <QUrl>

void CDesktopResultOpener::OpenResult(const QString &open, const QString &)
{
    // A local file or folder only: the publish never hands on anything else.
    QDesktopServices::openUrl(QUrl::fromLocalFile(open));
}
