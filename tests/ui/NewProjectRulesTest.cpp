// The rules behind the new project and properties dialogs: the number
// edit's reading, formatting, key and character filters, leave and paste
// corrections; the unit conversions; the size check; the name rule.

#include <gtest/gtest.h>

#include <cmath>

#include "ui/dialogs/CPagePreset.h"
#include "ui/dialogs/NumberEditRules.h"
#include "ui/dialogs/PageUnits.h"
#include "ui/dialogs/ProjectRules.h"

namespace {

// Calls the rule functions directly, without a dialog, a project or key events, mostly by running
// tables of input and expected result through them. The number functions build on one another: a
// text is read, brought into its range and formatted again, and leaving and pasting differ in how
// they treat overflow. Unit conversion goes through pixels, and the page size check works in
// pixels too. SCOPED_TRACE names the table row in a failure.
struct ReadCase {
    const char *text;
    double value;
    int used;
    bool entire;
};

TEST(NumberEditRules, ReadsTheNumberAtTheStart)
{
    // Leading spaces count as used, so "  7" uses 3 characters, but trailing ones do not: "60 "
    // uses 2 of 3 and is not entirely a number. An exponent without digits is left out, so "1e"
    // reads as 1 with one character used.
    const ReadCase cases[] = {
        {"800", 800, 3, true},
        {"12.50", 12.5, 5, true},
        {"  7", 7, 3, true},
        {"-3.5", -3.5, 4, true},
        {"5.", 5, 2, true},
        {"12abc", 12, 2, false},
        {"1e3", 1000, 3, true},
        {"1e", 1, 1, false},
        {"abc", 0, 0, false},
        {".", 0, 0, false},
        {"", 0, 0, false},
        {"60 ", 60, 2, false},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.text);
        const NumberRead read = ReadNumber(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(read.value, c.value);
        EXPECT_EQ(read.used, c.used);
        EXPECT_EQ(IsEntireNumber(QString::fromLatin1(c.text)), c.entire);
    }
    // Overflow is reported by a flag as well as by infinity, so callers can choose how to treat
    // it. Leaving an edit and pasting into it choose differently.
    const NumberRead huge = ReadNumber(QStringLiteral("1e999"));
    EXPECT_TRUE(huge.overflow);
    EXPECT_TRUE(std::isinf(huge.value));
}

TEST(NumberEditRules, FormatsWithDecimalsOnlyForFractions)
{
    EXPECT_EQ(FormatNumber(800, 2), QStringLiteral("800"));
    EXPECT_EQ(FormatNumber(12.5, 2), QStringLiteral("12.50"));
    // 5000 pixels in inches at 96 dpi, 52.0833: the text the dialog shows for the widest page.
    EXPECT_EQ(FormatNumber(5000.0 / 96, 2), QStringLiteral("52.08"));
    EXPECT_EQ(FormatNumber(0, 2), QStringLiteral("0"));
    EXPECT_EQ(FormatNumber(-2.26, 1), QStringLiteral("-2.3"));
}

// The caret is the position before the character goes in, from 0 in front of the text to its
// length at the end.
struct CharCase {
    const char *text;
    int caret;
    char typed;
    bool allowed;
};

TEST(NumberEditRules, FiltersTypedCharacters)
{
    const CharCase cases[] = {
        {"12.34", 5, '5', false}, // a third decimal
        {"12.3", 4, '4', true},
        {"12.34", 5, '.', false}, // a second point
        {"12", 2, '.', true},
        {"12", 1, '.', false},    // the point only at the end
        {"12.34", 0, '9', true},  // digits in front of the point are free
        {"100", 1, '0', false},   // a 0 straight before a 0
        {"105", 2, '0', true},
        {"800", 0, '-', true},
        {"0", 0, '-', false},     // not in front of zero
        {"-800", 0, '-', false},
        {"800", 1, '-', false},
        {"123456789012345", 15, '6', true}, // 15 characters: one more fits
        {"1234567890123456", 16, '7', false},
        {"12", 2, 'a', false},
        {"12", 2, ' ', false},
    };
    for (const CharCase &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " +" + c.typed + " at " + std::to_string(c.caret));
        // The last argument is the number of decimals allowed, so "12.3" takes another digit at
        // its end and "12.34" does not.
        EXPECT_EQ(NumberCharAllowed(QString::fromLatin1(c.text), c.caret, QLatin1Char(c.typed), 2),
                  c.allowed);
    }
}

TEST(NumberEditRules, LetsOnlyEditingKeysThrough)
{
    bool selectAll = false;
    // Only the key is judged here, not the text. A second minus or point passes this filter and is
    // refused by NumberCharAllowed.
    for (int key : {int(Qt::Key_0), int(Qt::Key_9), int(Qt::Key_Home), int(Qt::Key_End),
                    int(Qt::Key_Left), int(Qt::Key_Down), int(Qt::Key_Period),
                    int(Qt::Key_Minus), int(Qt::Key_Backspace), int(Qt::Key_Delete)}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(NumberKeyPasses(key, Qt::NoModifier));
        EXPECT_TRUE(NumberKeyPasses(key, Qt::KeypadModifier));
    }
    for (int key : {int(Qt::Key_A), int(Qt::Key_Space), int(Qt::Key_F2), int(Qt::Key_Plus),
                    int(Qt::Key_Comma), int(Qt::Key_PageUp)}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(NumberKeyPasses(key, Qt::NoModifier));
    }
    EXPECT_TRUE(NumberKeyPasses(Qt::Key_A, Qt::ControlModifier, &selectAll));
    EXPECT_TRUE(selectAll);
    EXPECT_TRUE(NumberKeyPasses(Qt::Key_X, Qt::ControlModifier, &selectAll));
    // The flag is still true from Ctrl+A, so this shows that the function also writes false and
    // does not merely set the flag when it applies.
    EXPECT_FALSE(selectAll);
    // The flag's pointer may be left out.
    EXPECT_TRUE(NumberKeyPasses(Qt::Key_NumLock, Qt::ControlModifier));
    EXPECT_FALSE(NumberKeyPasses(Qt::Key_B, Qt::ControlModifier));
}

// The value is the number the edit ends up with, whether or not it had to be corrected.
struct LeaveCase {
    const char *text;
    bool corrected;
    double value;
};

TEST(NumberEditRules, LeavingCorrectsToTheClosestValue)
{
    // Text after a number is dropped before the range applies: "99999abc" reads as 99999 and then
    // becomes 5000. Text without a number reads as 0. An overflow counts as larger than the
    // maximum and gives 5000.
    const LeaveCase cases[] = {
        {"", true, 0},
        {"6000", true, 5000},
        {"-5", true, 0},
        {"12abc", true, 12},
        {"99999abc", true, 5000},
        {"abc", true, 0},
        {"1e999", true, 5000},
        {"800", false, 800},
        {"12.5", false, 12.5},
        {"5000", false, 5000},
    };
    for (const LeaveCase &c : cases) {
        SCOPED_TRACE(c.text);
        const LeaveCorrection correction = CorrectOnLeave(QString::fromLatin1(c.text), 0, 5000);
        EXPECT_EQ(correction.corrected, c.corrected);
        EXPECT_DOUBLE_EQ(correction.value, c.value);
    }
}

TEST(NumberEditRules, PasteAndSetTextClampAndFormat)
{
    EXPECT_EQ(PastedNumberText(QStringLiteral("1234.5678"), 0, 5000, 2), QStringLiteral("1234.57"));
    EXPECT_EQ(PastedNumberText(QStringLiteral("9000"), 0, 5000, 2), QStringLiteral("5000"));
    EXPECT_EQ(PastedNumberText(QStringLiteral("  42 px"), 0, 5000, 2), QStringLiteral("42"));
    // An overflowing paste counts as 0, not as the maximum.
    EXPECT_EQ(PastedNumberText(QStringLiteral("1e999"), 0, 5000, 2), QStringLiteral("0"));
    // Text without a number reads as 0, which the minimum then lifts to 100.
    EXPECT_EQ(PastedNumberText(QStringLiteral("hello"), 100, 5000, 2), QStringLiteral("100"));
    EXPECT_EQ(NormalisedNumberText(QStringLiteral("12.5"), 0, 5000, 2), QStringLiteral("12.50"));
    EXPECT_EQ(NormalisedNumberText(QStringLiteral("-3"), 0, 5000, 2), QStringLiteral("0"));
}

struct UnitCase {
    int unit;
    double value;
    double dpi;
    double pixels;
};

// Runs each row in both directions. An inch is 2.54 cm or 72 points, so 36 points at 144 dpi are
// 36 / 72 * 144 = 72 pixels. The small tolerance allows for 2.54 having no exact binary form.
TEST(PageUnits, ConvertAtTheScreenResolution)
{
    const UnitCase cases[] = {
        {kUnitPixels, 800, 96, 800},
        {kUnitInches, 10, 96, 960},
        {kUnitInches, 60, 96, 5760},
        {kUnitCentimetres, 2.54, 96, 96},
        {kUnitPoints, 72, 96, 96},
        {kUnitInches, 1, 120, 120},
        {kUnitPoints, 36, 144, 72},
        {3, 250, 96, 250}, // an unknown code is pixels
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.value));
        EXPECT_NEAR(UnitToPixels(c.value, c.unit, c.dpi), c.pixels, 1e-9);
        EXPECT_NEAR(PixelsToUnit(c.pixels, c.unit, c.dpi), c.value, 1e-9);
    }
    // 10 inches shown in centimetres.
    EXPECT_EQ(FormatNumber(PixelsToUnit(UnitToPixels(10, kUnitInches, 96), kUnitCentimetres, 96), 2),
              QStringLiteral("25.40"));
}

// The check reports ok only if nothing had to be changed. A page that is cut without a message is
// therefore not ok either, and callers cannot go by the messages alone.
struct SizeCase {
    const char *name;
    double width, height;
    unsigned frame, margin;
    bool ok;
    double checkedWidth, checkedHeight;
    unsigned checkedFrame, checkedMargin;
    QStringList messages;
};

TEST(ProjectRules, NewPageSizeCheck)
{
    // Sides are brought into 100 to 5000 first, then frame and margin are each held to a sixth of
    // the shorter side, cut down to a whole number. For 300 by 900 that is 50, so 60 and 51 both
    // become 50. For 100 by 100 it is 16, so a frame of 16 stays and a margin of 17 does not.
    const SizeCase cases[] = {
        {"fits", 800, 1000, 5, 2, true, 800, 1000, 5, 2, {}},
        {"narrow page, then the frame", 50, 2000, 17, 2, false, 100, 2000, 16, 2,
         {kPageWidthTooSmall, kPageFrameTooLarge}},
        {"wide page is cut silently", 5760, 1000, 5, 5, false, 5000, 1000, 5, 5, {}},
        {"both sides too small", 10, 20, 0, 0, false, 100, 100, 0, 0,
         {kPageWidthTooSmall, kPageHeightTooSmall}},
        {"margin beyond a sixth", 600, 600, 100, 101, false, 600, 600, 100, 100,
         {kPhotoMarginTooLarge}},
        {"frame and margin", 300, 900, 60, 51, false, 300, 900, 50, 50,
         {kPageFrameTooLarge, kPhotoMarginTooLarge}},
        {"the limit is not rounded", 100, 100, 16, 17, false, 100, 100, 16, 16,
         {kPhotoMarginTooLarge}},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const PageSizeCheck check = CheckNewPageSize(c.width, c.height, c.frame, c.margin);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_DOUBLE_EQ(check.width, c.checkedWidth);
        EXPECT_DOUBLE_EQ(check.height, c.checkedHeight);
        EXPECT_EQ(check.frameSize, c.checkedFrame);
        EXPECT_EQ(check.photoMargin, c.checkedMargin);
        // The order counts as well: width, height, frame, margin.
        EXPECT_EQ(check.messages, c.messages);
    }
}

TEST(ProjectRules, PropertiesLimitKeepsSidesAndCorrectsFrame)
{
    // A sixth of the shorter side, 600 / 6 = 100, limits the frame of 150, while the margin of 5
    // stays and adds no message.
    const FrameMarginLimit limit = LimitFrameAndMargin(600, 900, 150, 5);
    EXPECT_EQ(limit.frameSize, 100u);
    EXPECT_EQ(limit.photoMargin, 5u);
    EXPECT_EQ(limit.messages, QStringList{kPageFrameTooLarge});
}

TEST(PagePresets, FormatsArePixelSizes)
{
    // Paper at 300 DPI, to the nearest pixel; screens as they are.
    const struct {
        int preset;
        QSize size;
    } cases[] = {
        {CPagePreset::kA4Portrait, {2480, 3508}}, {CPagePreset::kA4Landscape, {3508, 2480}},
        {CPagePreset::kA5Portrait, {1748, 2480}}, {CPagePreset::kA5Landscape, {2480, 1748}},
        {CPagePreset::kSquare20, {2362, 2362}},   {CPagePreset::kSquare30, {3543, 3543}},
        {CPagePreset::kScreen1600, {1600, 1200}}, {CPagePreset::kScreen1920, {1920, 1080}},
    };
    // The paper sizes follow from millimetres / 25.4 * 300: A5 is 148 mm wide, which gives
    // 1748.03, and 30 cm give 3543.3.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(CPagePreset::SizeOf(c.preset), c.size);
        // Every format is a page the size check takes as it is.
        EXPECT_TRUE(CheckNewPageSize(c.size.width(), c.size.height(), 5, 2).ok);
    }
    // The casts give the list a single type, which a braced list in a range-for needs. Auto,
    // Custom and unknown codes have no size of their own, so callers must test for an empty one.
    for (int none : {int(CPagePreset::kAuto), int(CPagePreset::kCustom), -1, 99})
        EXPECT_TRUE(CPagePreset::SizeOf(none).isEmpty()) << none;
}

TEST(ProjectRules, ProjectNameRule)
{
    // Reserved names are matched without regard to case, as "con" shows, while a special character
    // is refused anywhere in the name.
    for (const char *name : {"", "CON", "con", "..", ".", "a/b", "x%y", "uax", "Lpt2", "a\\b",
                             "a:b", "a?b", "a&b", "a*b", "a<b", "a>b", "a|b", "a#b", "a\"b"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsInvalidProjectName(QString::fromLatin1(name)));
    }
    // A reserved word counts only as the whole name, so "CON1" passes. Likewise "." and ".." are
    // refused, but three dots are not.
    for (const char *name : {"My Album", "COM2", "CON1", "Holiday 2024", "LPT1", "..."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsInvalidProjectName(QString::fromLatin1(name)));
    }
    // Long names are left to the file system.
    EXPECT_FALSE(IsInvalidProjectName(QString(260, QLatin1Char('#'))));
    // '#' is a refused character, so 259 of them still fail on it. One more and the name is no
    // longer examined, which puts the limit exactly between the two lengths.
    EXPECT_TRUE(IsInvalidProjectName(QString(259, QLatin1Char('#'))));
}

} // namespace
