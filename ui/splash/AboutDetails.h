#pragma once

// What the About box says about the program and its maker. Kept in one
// place so a release changes them here only.

#include <QString>

#include "app/base/MakerDetails.h"

namespace AboutDetails {

inline const QString kVersionText = QStringLiteral("Version: 2.0.1");
inline const QString kMakerLine = QStringLiteral("Zintu Pagora, \u00A9 2009-2025 the Zintu team");
inline const QString kWebAddress = kMakerWebAddress;
inline const QString kMailAddress = QStringLiteral("feedback@zintu.org");

} // namespace AboutDetails
