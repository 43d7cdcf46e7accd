#pragma once

// Who makes Pagora: the address the About box links to is also the title a
// new book starts with, in the window and from `pagora publish`.

#include <QString>

inline const QString kMakerWebAddress = QStringLiteral("https://pagora.zintu.org");
