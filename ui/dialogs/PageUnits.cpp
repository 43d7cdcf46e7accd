/*
 * Converts lengths between pixels and a page unit, going through inches. The two conversions are
 * inverses for the same resolution, which the caller passes in, normally from ScreenDpiX.
 */
#include "ui/dialogs/PageUnits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr double kCentimetresPerInch = 2.54;
constexpr double kPointsPerInch = 72;

} // namespace

double UnitToPixels(double value, int unit, double dpi)
{
    switch (unit) {
    case kUnitInches:
        return value * dpi;
    case kUnitCentimetres:
        // At 96 dpi, 2.54 cm gives 96 pixels, and 36 points give 48.
        return value * dpi / kCentimetresPerInch;
    case kUnitPoints:
        return value * dpi / kPointsPerInch;
    default:
        return value;
    }
}

double PixelsToUnit(double pixels, int unit, double dpi)
{
    switch (unit) {
    case kUnitInches:
        return pixels / dpi;
    case kUnitCentimetres:
        return pixels / dpi * kCentimetresPerInch;
    case kUnitPoints:
        return pixels / dpi * kPointsPerInch;
    default:
        return pixels;
    }
}

double ScreenDpiX(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Replacing zero or less keeps PixelsToUnit from dividing by zero.
    if (!screen || screen->logicalDotsPerInchX() <= 0)
        return 96;
    return screen->logicalDotsPerInchX();
}
