#pragma once

// Shows a finished publish on the desktop: the book in the browser, a
// folder in the file manager.

#include "publish/IResultOpener.h"

class CDesktopResultOpener final : public IResultOpener {
public:
    void OpenResult(const QString &open, const QString &product) override;
};
