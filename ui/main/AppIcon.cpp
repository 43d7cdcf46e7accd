#include "ui/main/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Resources of a static library are linked in only when asked for by name,
// which a namespace would change.
static void InitUiResources()
{
    Q_INIT_RESOURCE(pagora_ui);
}

QIcon PagoraIcon()
{
    InitUiResources();
    QSvgRenderer renderer(QStringLiteral(":/pagora/pagora.svg"));
    if (!renderer.isValid())
        return QIcon();
    // The logo is wider than tall: centred on a square, its proportions kept.
    const QSizeF logo = renderer.defaultSize();
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF drawn = logo.scaled(side, side, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
