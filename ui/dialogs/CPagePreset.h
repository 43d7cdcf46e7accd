#pragma once

// The page size preset box of the new project dialog: "Auto" (item data 0,
// the page size is taken from the first photos), "Custom" (1, the user
// types width and height), then the common album formats: A4 and A5 in
// portrait and landscape and the 20 x 20 cm and 30 x 30 cm squares, each at
// 300 DPI, and two screen sizes. Choosing a format fills width and height
// with its size, which the user may still change. Its list is drawn on
// white in 15-pixel rows with the selected row in dark blue.

#include <QComboBox>
#include <QSize>

class CPagePreset : public QComboBox {
    Q_OBJECT
public:
    enum Preset : int {
        kAuto = 0,
        kCustom = 1,
        kA4Portrait,
        kA4Landscape,
        kA5Portrait,
        kA5Landscape,
        kSquare20,
        kSquare30,
        kScreen1600,
        kScreen1920,
    };
    static constexpr int kItemHeight = 15;
    static constexpr int kTextIndent = 5;
    static constexpr quint32 kSelectedColour = 0xFF0A246A;
    // The resolution the paper formats are made at.
    static constexpr int kPrintDpi = 300;

    explicit CPagePreset(QWidget *parent = nullptr);

    // The item data of the current item (kAuto without one).
    int CurrentPreset() const;

    // The page size of a format in pixels; empty for "Auto", "Custom" and
    // anything that is no format.
    static QSize SizeOf(int preset);
};
