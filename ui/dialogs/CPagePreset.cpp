#include "ui/dialogs/CPagePreset.h"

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
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Never lower than the text, at least the list's fixed 15 pixels.
        size.setHeight(std::max(CPagePreset::kItemHeight, option.fontMetrics.height() + 2));
        return size;
    }
};

} // namespace

CPagePreset::CPagePreset(QWidget *parent) : QComboBox(parent)
{
    addItem(QStringLiteral("Auto"), kAuto);
    addItem(QStringLiteral("Custom"), kCustom);
    setItemDelegate(new CPresetItemDelegate(this));
}

int CPagePreset::CurrentPreset() const
{
    return currentIndex() < 0 ? kAuto : currentData().toInt();
}
