#pragma once

// Page sizes are kept in pixels; the new project dialog lets the user type
// them in pixels, inches, centimetres or points. The conversions use the
// screen's horizontal logical resolution d (pixels per inch), read afresh
// for every conversion, in double precision:
//
//   unit     code   pixels from v     v from pixels p
//   pixels   0      v                 p
//   inchs    1      v * d             p / d
//   cm       2      v * d / 2.54      p / d * 2.54
//   points   4      v * d / 72        p / d * 72
//
// An unknown code converts like pixels.

class QWidget;

enum PageUnit : int {
    kUnitPixels = 0,
    kUnitInches = 1,
    kUnitCentimetres = 2,
    kUnitPoints = 4,
};

double UnitToPixels(double value, int unit, double dpi);
double PixelsToUnit(double pixels, int unit, double dpi);

// The horizontal logical resolution of the screen widget is on (the primary
// screen without a widget); 96 when there is no screen.
double ScreenDpiX(const QWidget *widget = nullptr);
