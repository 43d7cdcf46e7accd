/*
 * Builds a small tool-tip window and cuts it to the outline of a rounded bubble with a stem.
 * SetText fixes the size, then PointAt picks the stem's side, moves the window and makes the mask,
 * and paintEvent draws its border from that mask. The stem's side is shared state: the margins,
 * the position and the shape must all agree with it.
 */
#include "ui/splash/CBalloonWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kRadius = 6;
constexpr int kPadding = 8;
constexpr int kStemWidth = 14;

} // namespace

CBalloonWindow::CBalloonWindow(QWidget *owner, int maxTextWidth)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("pagora_balloon"));
    setPalette(QToolTip::palette());

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    // The window follows the layout's size hint, so it cannot be resized by hand and fits each new
    // text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                          .pixmap(iconSize, iconSize));
    m_title = new QLabel(QStringLiteral("Pagora"), this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    m_close->setIconSize(QSize(iconSize - 4, iconSize - 4));
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &QToolButton::clicked, this, &CBalloonWindow::closeClicked);
    head->addWidget(m_icon);
    head->addWidget(m_title);
    head->addStretch(1);
    head->addWidget(m_close);

    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    // Plain text keeps characters such as "<" in a hint from being read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMaximumWidth(maxTextWidth);

    layout->addLayout(head);
    layout->addWidget(m_text);
    UpdateMargins();
}

// The minimum width is the text's length on one line, capped at the maximum: with a maximum of
// 100, a 40-pixel text gets 40 and a 250-pixel text wraps at 100.
void CBalloonWindow::SetText(const QString &text)
{
    m_text->setText(text);
    // Wrapped text reports its height for the width it gets.
    m_text->setMinimumWidth(qMin(m_text->maximumWidth(),
                                 m_text->fontMetrics().horizontalAdvance(text)));
    adjustSize();
}

QString CBalloonWindow::Text() const { return m_text->text(); }
QString CBalloonWindow::Title() const { return m_title->text(); }

// Keeps the stem's strip free of widgets: with the stem on top the margins are 20 above and 8
// below, otherwise the reverse. The sum is 28 either way, so a flip does not change the height.
void CBalloonWindow::UpdateMargins()
{
    layout()->setContentsMargins(kPadding, kPadding + (m_stemOnTop ? kStemHeight : 0), kPadding,
                                 kPadding + (m_stemOnTop ? 0 : kStemHeight));
}

// Call it after SetText: the side, the position and the mask all come from the current size, and
// SetText does not renew them.
void CBalloonWindow::PointAt(const QPoint &screenPoint)
{
    const QScreen *screen = QGuiApplication::screenAt(screenPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();

    // Each call tries the stem on top first, so a flip from an earlier point does not linger.
    m_stemOnTop = true;
    UpdateMargins();
    adjustSize();
    // With a point at y 1000, a height of 90 and a screen ending at 1040, 1090 is too low, so the
    // bubble goes above with its top at 910.
    if (area.isValid() && screenPoint.y() + height() > area.y() + area.height()) {
        m_stemOnTop = false;
        UpdateMargins();
        adjustSize();
    }
    int left = screenPoint.x() - kStemOffset;
    if (area.isValid())
        left = qBound(area.x(), left, qMax(area.x(), area.x() + area.width() - width()));
    const int top = m_stemOnTop ? screenPoint.y() : screenPoint.y() - height();
    move(left, top);

    // The window is the bubble's shape, so it needs no translucency (which
    // not every X server offers).
    QPainterPath shape;
    const QRectF body(0, m_stemOnTop ? kStemHeight : 0, width(), height() - kStemHeight);
    shape.addRoundedRect(body, kRadius, kRadius);
    // The stem follows the point even when the screen's edge has pushed the bubble aside. For x
    // 1910 on a 1920-pixel screen and a width of 116, left drops from 1892 to 1804, the tip lies
    // at 106 and the base starts at 96, clear of the rounded corner.
    const qreal tip = qBound<qreal>(kRadius, screenPoint.x() - left, width() - kRadius);
    const qreal base = qBound<qreal>(kRadius, tip, width() - kRadius - kStemWidth);
    QPolygonF stem;
    if (m_stemOnTop)
        stem << QPointF(base, kStemHeight + 1) << QPointF(tip, 0) << QPointF(base + kStemWidth, kStemHeight + 1);
    else
        stem << QPointF(base, height() - kStemHeight - 1) << QPointF(tip, height())
             << QPointF(base + kStemWidth, height() - kStemHeight - 1);
    shape.addPolygon(stem);
    shape.setFillRule(Qt::WindingFill);
    setMask(QRegion(shape.simplified().toFillPolygon().toPolygon()));
    update();
}

void CBalloonWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    // The outline follows the mask's edge.
    const QRegion edge = mask();
    painter.setPen(palette().color(QPalette::ToolTipText).lighter(250));
    if (!edge.isEmpty()) {
        QPainterPath outline;
        outline.addRegion(edge);
        // The pen is centred on the edge, so clipping leaves the inner half of its 2 pixels.
        painter.setClipRegion(edge);
        QPen pen(palette().color(QPalette::Mid), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline.simplified());
    }
}
