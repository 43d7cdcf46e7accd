#pragma once

// The checks the new project dialog and the project properties page run on
// OK, apart from the widgets: the project name rule, the page size limits
// and the frame size and photo margin limit of one sixth of the shorter page
// side. Each check returns the corrected values and the messages to show, in
// the order they are shown.

#include <QString>
#include <QStringList>

#include "app/ProjectLimits.h"

inline const QString kInvalidProjectNameMessage = QStringLiteral(
    "Project names cannot:\ncontain any of following characters: / ? : & \\ * \" < > | # %\n"
    "be system reserved names, including: 'CON','UAX','PRN','COM1',or be'LPT2','.','..'\n\n"
    "Please enter a valid name.");
inline const QString kPageWidthTooSmall = QStringLiteral("Page width is too small");
inline const QString kPageHeightTooSmall = QStringLiteral("Page height is too small");
inline const QString kPageFrameTooLarge = QStringLiteral("Page frame is too large");
inline const QString kPhotoMarginTooLarge = QStringLiteral("Photo margin is too large");

// A name is invalid when it is empty, or when it is shorter than 260
// characters and contains one of / ? : & \ * < > | # % or a double quote, or
// is one of CON, UAX, PRN, COM1, LPT2, ".", ".." in any letter case. A
// longer name passes (creating the project then fails on the path).
bool IsInvalidProjectName(const QString &name);

// Frame size and photo margin against min(width, height) / 6: a value above
// the limit becomes the limit truncated, with its message.
struct FrameMarginLimit {
    unsigned frameSize = 0;
    unsigned photoMargin = 0;
    QStringList messages;
};
FrameMarginLimit LimitFrameAndMargin(double width, double height, unsigned frameSize,
                                     unsigned photoMargin);

// The new project dialog's size check on a page of width x height pixels:
// a side above 5000 becomes 5000 silently, one below 100 becomes 100 with
// its message; then frame size and photo margin are limited by the
// corrected sides. ok only when nothing had to be corrected.
struct PageSizeCheck {
    bool ok = true;
    double width = 0;
    double height = 0;
    bool widthTooLarge = false;
    bool widthTooSmall = false;
    bool heightTooLarge = false;
    bool heightTooSmall = false;
    bool frameCorrected = false;
    bool marginCorrected = false;
    unsigned frameSize = 0;
    unsigned photoMargin = 0;
    QStringList messages;
};
PageSizeCheck CheckNewPageSize(double width, double height, unsigned frameSize,
                               unsigned photoMargin);
