#pragma once

// The page size preset box of the new project dialog: "Auto" (item data 0,
// the page size is taken from the first photos) and "Custom" (1, the user
// types width and height). Its list is drawn on white in 15-pixel rows with
// the selected row in dark blue.

#include <QComboBox>

class CPagePreset : public QComboBox {
    Q_OBJECT
public:
    enum Preset : int { kAuto = 0, kCustom = 1 };
    static constexpr int kItemHeight = 15;
    static constexpr int kTextIndent = 5;
    static constexpr quint32 kSelectedColour = 0xFF0A246A;

    explicit CPagePreset(QWidget *parent = nullptr);

    // The item data of the current item (kAuto without one).
    int CurrentPreset() const;
};
