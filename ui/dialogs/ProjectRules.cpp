/*
 * Checks a project's name and page measures and hands back corrected values instead of showing
 * anything. CheckNewPageSize brings the sides into range first, then passes them to
 * LimitFrameAndMargin and merges its messages after its own.
 */
#include "ui/dialogs/ProjectRules.h"

#include <algorithm>

namespace {

// Longer names are left to the file system, which refuses them.
constexpr int kMaxCheckedNameLength = 260;

} // namespace

bool IsInvalidProjectName(const QString &name)
{
    if (name.isEmpty())
        return true;
    // Comes before the character test, so a name of 260 characters passes even with a '?' in it.
    if (name.size() >= kMaxCheckedNameLength)
        return false;
    static const QString kForbidden = QStringLiteral("/?:&\\*<>|#%\"");
    for (const QChar c : name) {
        if (kForbidden.contains(c))
            return true;
    }
    static const char *const kReserved[] = {"CON", "UAX", "PRN", "COM1", "LPT2", ".", ".."};
    for (const char *reserved : kReserved) {
        // Compares the whole name: "con" is refused, "con.txt" is not.
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FrameMarginLimit LimitFrameAndMargin(double width, double height, unsigned frameSize,
                                     unsigned photoMargin)
{
    FrameMarginLimit result{frameSize, photoMargin, {}};
    const double limit = std::min(width, height) / 6;
    if (frameSize > limit) {
        // The fraction is cut off: a shorter side of 250 gives 41.67, so a frame of 50 becomes 41.
        // Negative limits are raised to 0 first, because converting them to unsigned is undefined.
        result.frameSize = unsigned(std::max(limit, 0.0));
        result.messages.append(kPageFrameTooLarge);
    }
    if (photoMargin > limit) {
        result.photoMargin = unsigned(std::max(limit, 0.0));
        result.messages.append(kPhotoMarginTooLarge);
    }
    return result;
}

PageSizeCheck CheckNewPageSize(double width, double height, unsigned frameSize,
                               unsigned photoMargin)
{
    PageSizeCheck check;
    check.width = width;
    check.height = height;
    if (width > kMaxPageSide) {
        check.width = kMaxPageSide;
        check.widthTooLarge = true;
    } else if (width < kMinPageSide) {
        check.width = kMinPageSide;
        check.widthTooSmall = true;
        check.messages.append(kPageWidthTooSmall);
    }
    if (height > kMaxPageSide) {
        check.height = kMaxPageSide;
        check.heightTooLarge = true;
    } else if (height < kMinPageSide) {
        check.height = kMinPageSide;
        check.heightTooSmall = true;
        check.messages.append(kPageHeightTooSmall);
    }
    // Uses the corrected sides: a width of 50 has become 100, so the limit is 16, not 8.
    const FrameMarginLimit limit =
        LimitFrameAndMargin(check.width, check.height, frameSize, photoMargin);
    check.frameSize = limit.frameSize;
    check.photoMargin = limit.photoMargin;
    check.frameCorrected = limit.frameSize != frameSize;
    check.marginCorrected = limit.photoMargin != photoMargin;
    check.messages.append(limit.messages);
    // Includes the silent corrections, so ok can be false while messages is empty, as for a side
    // that is too large.
    check.ok = !(check.widthTooLarge || check.widthTooSmall || check.heightTooLarge
                 || check.heightTooSmall || check.frameCorrected || check.marginCorrected);
    return check;
}
