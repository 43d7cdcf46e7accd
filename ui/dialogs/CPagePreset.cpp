/*
 * Offers page formats in a combo box and turns a chosen format into a pixel size. One table,
 * kFormats, drives both halves: the constructor adds a row per entry, and SizeOf looks an entry up
 * by its preset code. That code travels as item data, so CurrentPreset hands back a value that
 * SizeOf accepts. The drop-down rows are painted by a private delegate, which takes its colours
 * and measures from the class constants.
 */
#include "ui/dialogs/CPagePreset.h"

#include <cmath>

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class CPresetItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // The view paints its other rows with this same painter, so pen and font are put back at
        // the end.
        painter->save();
        painter->fillRect(option.rect, selected ? QColor::fromRgba(CPagePreset::kSelectedColour)
                                                : QColor(Qt::white));
        painter->setPen(selected ? Qt::white : Qt::black);
        painter->setFont(option.font);
        const QRect text = option.rect.adjusted(CPagePreset::kTextIndent, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        if (selected) {
            // A dotted focus rectangle, as the list draws it around its focus.
            QPen dotted(Qt::white, 1, Qt::DotLine);
            painter->setPen(dotted);
            // A one-pixel pen draws one pixel beyond the given width and height, so the rectangle
            // is shrunk to stay inside the row.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the height is replaced. A 12-pixel font gives 14 and is raised to 15, a 16-pixel
        // font gives 18.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Never lower than the text, at least the list's fixed 15 pixels.
        size.setHeight(std::max(CPagePreset::kItemHeight, option.fontMetrics.height() + 2));
        return size;
    }
};

// A paper side in millimetres at the print resolution, to the nearest pixel.
int PrintPixels(double millimetres)
{
    // 210 mm is 2480.3 pixels and becomes 2480; 297 mm is 3507.9 and becomes 3508.
    return int(std::lround(millimetres / 25.4 * CPagePreset::kPrintDpi));
}

struct Format {
    CPagePreset::Preset preset;
    const char *text;
    double width, height; // millimetres for paper, pixels for screens
    bool paper;
};

// The order here is the order of the list below "Auto" and "Custom". A new format needs its own
// Preset code as well as a row.
const Format kFormats[] = {
    {CPagePreset::kA4Portrait, "A4 portrait, 300 DPI", 210, 297, true},
    {CPagePreset::kA4Landscape, "A4 landscape, 300 DPI", 297, 210, true},
    {CPagePreset::kA5Portrait, "A5 portrait, 300 DPI", 148, 210, true},
    {CPagePreset::kA5Landscape, "A5 landscape, 300 DPI", 210, 148, true},
    {CPagePreset::kSquare20, "20 x 20 cm, 300 DPI", 200, 200, true},
    {CPagePreset::kSquare30, "30 x 30 cm, 300 DPI", 300, 300, true},
    {CPagePreset::kScreen1600, "Screen 1600 x 1200", 1600, 1200, false},
    {CPagePreset::kScreen1920, "Screen 1920 x 1080", 1920, 1080, false},
};

} // namespace

QSize CPagePreset::SizeOf(int preset)
{
    for (const Format &format : kFormats) {
        if (format.preset != preset)
            continue;
        if (!format.paper)
            return QSize(int(format.width), int(format.height));
        return QSize(PrintPixels(format.width), PrintPixels(format.height));
    }
    // kAuto and kCustom have no table row, so they end here too.
    return QSize();
}

CPagePreset::CPagePreset(QWidget *parent) : QComboBox(parent)
{
    addItem(QStringLiteral("Auto"), kAuto);
    addItem(QStringLiteral("Custom"), kCustom);
    for (const Format &format : kFormats) {
        const QSize size = SizeOf(format.preset);
        addItem(QString::fromUtf8(format.text), int(format.preset));
        // The tooltip belongs to the row just added, which is the last one.
        setItemData(count() - 1,
                    QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height()),
                    Qt::ToolTipRole);
    }
    setItemDelegate(new CPresetItemDelegate(this));
}

int CPagePreset::CurrentPreset() const
{
    return currentIndex() < 0 ? kAuto : currentData().toInt();
}
