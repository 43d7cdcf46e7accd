#pragma once

// The unit box of the new project dialog: "pixels", "inchs", "cm" and
// "points", each with its unit code (PageUnits.h) as item data.

#include <QComboBox>

class CPageUint : public QComboBox {
    Q_OBJECT
public:
    explicit CPageUint(QWidget *parent = nullptr);

    // The unit code of the current item (pixels without one).
    int CurrentUnit() const;
};
