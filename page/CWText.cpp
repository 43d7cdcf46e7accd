#include "page/CWText.h"

#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include "page/IWidgetCanvas.h"

namespace {

constexpr double kDefaultDpi = 96.0;
// Used when a note is sized before any page size was recorded.
constexpr double kFallbackPoints = 12.0;
// Pixels a fitted box keeps beyond its measured text.
constexpr double kSpare = 2.0;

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
    text->FitBoxToText();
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
    FitBoxToText();
}

CWText::TextBox CWText::MeasureBox(double width) const
{
    // Measured as Draw lays the text out: on the canvas at the screen's
    // size and resolution, and at page scale on a 96-dpi page bitmap, whose
    // wrapping may differ by a fraction of a letter.
    const double scale = double(ScreenScale());
    double dpi = Canvas() ? Canvas()->LogicalDpiY() : kDefaultDpi;
    if (!(dpi > 0))
        dpi = kDefaultDpi;
    const auto measure = [this](double points, double atDpi, double boxWidth) {
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMetre = int(std::lround(atDpi / 0.0254));
        device.setDotsPerMeterX(dotsPerMetre);
        device.setDotsPerMeterY(dotsPerMetre);
        const QFontMetricsF metrics(MakeFont(points), &device);
        TextBox box;
        // The widest word: no width narrower than it keeps it whole.
        for (const QString &piece : m_text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            box.word = std::max(box.word, metrics.horizontalAdvance(piece));
        box.line = metrics.lineSpacing();
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(boxWidth, box.word), 1e7),
                                                   TextFlags(), m_text);
        box.size = QSizeF(std::max(box.word, bounds.width()), std::max(bounds.height(), box.line));
        return box;
    };
    const TextBox onCanvas = measure(m_fontSize / scale, dpi, width);
    const TextBox onPage = measure(m_fontSize, kDefaultDpi, width * scale);
    // Glyphs may reach a pixel past their advance, and the box is rounded
    // between canvas and page: a few pixels to spare.
    TextBox box;
    box.size = QSizeF(std::max(onCanvas.size.width(), onPage.size.width() / scale) + kSpare,
                      std::max(onCanvas.size.height(), onPage.size.height() / scale) + kSpare);
    box.word = std::max(onCanvas.word, onPage.word / scale) + kSpare;
    box.line = std::max(onCanvas.line, onPage.line / scale);
    return box;
}

void CWText::FitBoxToText()
{
    if (!(m_fontSize > 0))
        return;
    QSize bounds = RecordedCanvasSize();
    if (bounds.isEmpty() && Canvas())
        bounds = Canvas()->ClientSize();
    const bool bounded = !bounds.isEmpty();

    WidgetRect rect = GetRect();
    const int oldWidth = rect.Width();
    const int oldHeight = rect.Height();
    // A readable least: a line high, the widest word and a few letters wide.
    const TextBox least = MeasureBox(0);
    double width = std::max({double(oldWidth), 3 * least.line, least.word});
    if (bounded)
        width = std::min(width, double(std::max(bounds.width(), oldWidth)));
    QSizeF needed = MeasureBox(width).size;
    if (bounded && needed.height() > bounds.height()) {
        // Too tall for the canvas at this width: wider, as far as the canvas.
        width = std::max(double(oldWidth), double(bounds.width()));
        needed = MeasureBox(width).size;
    }
    int newWidth = std::max(oldWidth, int(std::ceil(std::max(width, needed.width()))));
    int newHeight = std::max(oldHeight, int(std::ceil(needed.height())));
    if (bounded) {
        newWidth = std::max(oldWidth, std::min(newWidth, bounds.width()));
        newHeight = std::max(oldHeight, std::min(newHeight, bounds.height()));
    }
    rect.right = rect.left + newWidth;
    rect.bottom = rect.top + newHeight;
    if (bounded) {
        // Back inside: left or up by what sticks out, never past the
        // canvas's top-left corner.
        const int dx = std::max(0, rect.right - bounds.width());
        const int dy = std::max(0, rect.bottom - bounds.height());
        rect = rect.Translated(-std::min(dx, std::max(0, rect.left)), -std::min(dy, std::max(0, rect.top)));
        if (rect.left < 0)
            rect = rect.Translated(-rect.left, 0);
        if (rect.top < 0)
            rect = rect.Translated(0, -rect.top);
    }
    if (rect != GetRect()) {
        SetRect(rect);
        Invalidate();
    }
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
