#include "page/CWText.h"

#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "page/IWidgetCanvas.h"

namespace {

constexpr double kDefaultDpi = 96.0;
// Used when a note is sized before any page size was recorded.
constexpr double kFallbackPoints = 12.0;

CWText::PropertiesEditor &Editor()
{
    static CWText::PropertiesEditor editor;
    return editor;
}

} // namespace

CWText::CWText() : CWidget(QStringLiteral("WidgetText"))
{
    SetBorderColor(0);
    SetBackgroundColor(0x00FFFFFF);
    SetForeColor(0xFFFF0000);
}

CWText::CWText(const CWText &other) = default;

CWText::~CWText() = default;

std::unique_ptr<CWText> CWText::CreateAt(const QPoint &point, IWidgetCanvas *canvas, const QSize &pageSize,
                                         const QSize &canvasSize)
{
    auto text = std::make_unique<CWText>();
    text->SetRect({point.x(), point.y(), point.x() + 100, point.y() + 30});
    text->SetCanvas(canvas);
    text->RecordScale(pageSize, canvasSize);
    text->SetText(QStringLiteral("Type in here"));
    return text;
}

std::unique_ptr<CWidget> CWText::Clone() const { return std::make_unique<CWText>(*this); }

QFont CWText::MakeFont(double points) const
{
    QFont font(m_fontName.isEmpty() ? QStringLiteral("sans-serif") : m_fontName);
    // fontconfig substitutes a missing family; the hint makes that the
    // generic sans-serif family.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points > 0 ? points : 1);
    // Outlines as drawn, not fitted to the screen's pixel grid: Qt fits
    // them on ordinary screens and not on high-density ones, and a page
    // must come out the same from every screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(m_bold);
    font.setItalic(m_italic);
    return font;
}

int CWText::TextFlags() const
{
    int flags = Qt::AlignTop | Qt::TextWordWrap;
    switch (m_alignStyle) {
    case AlignRight: flags |= Qt::AlignRight; break;
    case AlignCentre: flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    return flags;
}

void CWText::SetText(const QString &text)
{
    m_text = text;
    if (m_fontSize != 0)
        return;

    double dpi = Canvas() ? Canvas()->LogicalDpiY() : kDefaultDpi;
    if (!(dpi > 0))
        dpi = kDefaultDpi;
    m_fontSize = RecordedPageSize().height() / 20.0 * 72.0 / dpi;
    if (!(m_fontSize > 0))
        m_fontSize = kFallbackPoints;

    int measuring = int(m_fontSize);
    if (IsScaleRecorded())
        measuring = int(float(measuring) / ScreenScale());
    if (measuring < 1)
        measuring = 1;

    // Measured at the canvas screen's resolution, unwrapped, every line with
    // its trailing blanks.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
    const QFontMetricsF metrics(MakeFont(measuring), &device);
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const qreal height = metrics.lineSpacing() * qreal(lines.size());

    WidgetRect rect = GetRect();
    rect.right = rect.left + int(std::ceil(width + 20));
    rect.bottom = rect.top + int(std::ceil(height));
    SetRect(rect);
}

void CWText::Draw(QPainter *dc)
{
    if (!dc)
        return;
    DrawBackground(dc);
    DrawBorder(dc);
    DrawSelection(dc);
    if (m_text.isEmpty() || !(m_fontSize > 0))
        return;

    // On screen the size follows the canvas; an export draws at page scale.
    const double points = HideSelection() ? m_fontSize : m_fontSize / double(ScreenScale());
    const QRect rect = GetRect().ToQRect();
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, true);
    dc->setRenderHint(QPainter::TextAntialiasing, true);
    dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc->setClipRect(rect, dc->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    dc->setFont(MakeFont(points));
    dc->setPen(QColor::fromRgba(QRgb(ForeColor())));
    dc->drawText(QRectF(rect), TextFlags(), m_text);
    dc->restore();
}

CWTextProperties CWText::GetProperties() const
{
    return {m_text, m_fontName, m_fontSize, ForeColor(), m_bold, m_italic, m_alignStyle};
}

void CWText::ApplyProperties(const CWTextProperties &properties)
{
    m_fontName = properties.fontName;
    m_fontSize = properties.fontSize;
    SetForeColor(properties.foreColor);
    m_bold = properties.bold;
    m_italic = properties.italic;
    m_alignStyle = properties.alignStyle;
    SetText(properties.text);
}

void CWText::SetPropertiesEditor(PropertiesEditor editor) { Editor() = std::move(editor); }

void CWText::Properties()
{
    if (!Editor())
        return;
    CWTextProperties properties = GetProperties();
    if (!Editor()(properties))
        return;
    ApplyProperties(properties);
    RedrawNow();
}

void CWText::Save(pugi::xml_node element) const
{
    if (QLatin1String(element.name()) != QLatin1String("Widget"))
        return;
    SaveHead(element);
    XmlValue::Append(element, "Text", m_text);
    XmlValue::Append(element, "FontName", m_fontName);
    XmlValue::Append(element, "FontSize", m_fontSize);
    XmlValue::Append(element, "IsItalic", m_italic);
    XmlValue::Append(element, "IsBold", m_bold);
    XmlValue::Append(element, "AlginStyle", quint32(m_alignStyle));
    SaveScale(element);
}

void CWText::Load(pugi::xml_node element)
{
    if (QLatin1String(element.name()) != QLatin1String("Widget"))
        return;
    LoadCommon(element);
    m_text = XmlValue::ToString(element.attribute("Text"));
    m_fontName = XmlValue::ToString(element.attribute("FontName"));
    m_fontSize = XmlValue::ToDouble(element.attribute("FontSize"));
    m_italic = XmlValue::ToBool(element.attribute("IsItalic"));
    m_bold = XmlValue::ToBool(element.attribute("IsBold"));
    m_alignStyle = XmlValue::ToUInt(element.attribute("AlginStyle"));
    Invalidate();
}
