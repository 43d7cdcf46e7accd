#include "ombrel/tool/SkinSet.h"

#include <functional>

#include <QFont>
#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTextStream>

#include "ombrel/tool/SkinDrawing.h"

namespace skin {
namespace {

// The family of the few small texts (tagline, version). The name itself is
// drawn from strokes in wordmark.svg and needs no font.
const QString kTextFamily = QStringLiteral("Liberation Sans");

class CSkinPainter {
public:
    CSkinPainter(const SkinSources &sources, std::vector<SkinImage> *images, QString *error)
        : m_sources(sources), m_images(images), m_error(error) {}

    bool Ok() const { return m_error->isEmpty(); }

    QString Art(const QString &file) const { return m_sources.artFolder + file; }

    bool Svg(QImage &image, const QString &file, const QRectF &target, qreal opacity = 1.0)
    {
        if (!Ok())
            return false;
        return RenderSvg(image, Art(file), target, m_error, opacity);
    }

    void Add(const QString &name, int width, int height, const QImage &image)
    {
        if (!Ok())
            return;
        if (image.size() != QSize(width, height)) {
            *m_error = QStringLiteral("%1 came out %2 x %3 instead of %4 x %5")
                           .arg(name).arg(image.width()).arg(image.height()).arg(width).arg(height);
            return;
        }
        m_images->push_back({name, image.convertToFormat(QImage::Format_ARGB32)});
    }

    // The four states of one image button. glyphs are drawn in order over the
    // centre of the face; pushed shifts them down a pixel, disabled fades them
    // and turns the whole image grey.
    void Button(const QString &stem, int width, int height, ButtonEnds ends,
                const QStringList &glyphs)
    {
        const struct { const char *suffix; ButtonState state; } states[] = {
            {"normal", ButtonState::Normal},
            {"hover", ButtonState::Hover},
            {"pushed", ButtonState::Pushed},
            {"disabled", ButtonState::Disabled},
        };
        for (const auto &s : states) {
            QImage image = NewCanvas(width, height);
            PaintButtonFrame(image, s.state, ends, 4);
            const int x = (width - 16 + 1) / 2;
            const int y = (height - 16 + 1) / 2 + (s.state == ButtonState::Pushed ? 1 : 0);
            const qreal opacity = s.state == ButtonState::Disabled ? 0.38 : 1.0;
            for (const QString &glyph : glyphs)
                Svg(image, glyph, QRectF(x, y, 16, 16), opacity);
            if (s.state == ButtonState::Disabled)
                image = ToGrey(image);
            Add(QStringLiteral("%1_%2.png").arg(stem, QLatin1String(s.suffix)), width, height, image);
        }
    }

    // The default images of every other image button: the same face as the
    // list buttons, larger and without glyph (the button writes its caption).
    void PlainButton()
    {
        const struct { const char *name; ButtonState state; } states[] = {
            {"button_normal.png", ButtonState::Normal},
            {"button_hover.png", ButtonState::Hover},
            {"button_pushed.png", ButtonState::Pushed},
        };
        for (const auto &s : states) {
            QImage image = NewCanvas(104, 26);
            PaintButtonFrame(image, s.state, ButtonEnds::Both, 5);
            Add(QLatin1String(s.name), 104, 26, image);
        }
    }

    // A main toolbar icon: the button keeps a 2-pixel inset and shows the
    // image's left part, 86 x 32 pixels of the middle rows, with its caption
    // right-aligned beside. The pictogram sits in the left 36 pixels.
    void MainToolIcon(const QString &name, const QString &art)
    {
        QImage image = NewCanvas(100, 40);
        Svg(image, art, QRectF(5, 6, 28, 28));
        Add(name, 100, 40, image);
    }

    void CanvasToolIcons()
    {
        QImage left = NewCanvas(16, 16);
        Svg(left, QStringLiteral("turn_left.svg"), QRectF(0, 0, 16, 16));
        Add(QStringLiteral("turn_left.png"), 16, 16, left);
        Add(QStringLiteral("turn_right.png"), 16, 16, left.mirrored(true, false));
        for (const char *stem : {"brightness", "text"}) {
            QImage image = NewCanvas(16, 16);
            Svg(image, QLatin1String(stem) + QLatin1String(".svg"), QRectF(0, 0, 16, 16));
            Add(QLatin1String(stem) + QLatin1String(".png"), 16, 16, image);
        }
    }

    // The layout menu stretches this 18 x 12 image into an 18 x 9 box, so the
    // dot is drawn a third taller than wide to show round there.
    void MenuDot()
    {
        QImage image = NewCanvas(18, 12);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF dot(9 - 4.2, 6 - 5.6, 8.4, 11.2);
        QRadialGradient shade(dot.center() + QPointF(-1.2, -1.8), 6);
        shade.setColorAt(0, QColor(0x7c, 0xc0, 0xff));
        shade.setColorAt(1, QColor(0x17, 0x6a, 0xcc));
        painter.setPen(QPen(QColor(0x0d, 0x3f, 0x7a), 0.9));
        painter.setBrush(shade);
        painter.drawEllipse(dot.adjusted(0.45, 0.45, -0.45, -0.45));
        painter.end();
        Add(QStringLiteral("menu_dot.png"), 18, 12, image);
    }

    // The brand background shared by the logo band and the splash card.
    static void PaintBrandBackground(QPainter &painter, const QPainterPath &shape, const QRectF &box)
    {
        QLinearGradient base(box.topLeft(), box.bottomRight());
        base.setColorAt(0, QColor(0x16, 0x24, 0x44));
        base.setColorAt(0.6, QColor(0x12, 0x45, 0x5f));
        base.setColorAt(1, QColor(0x0c, 0x6a, 0x73));
        painter.fillPath(shape, base);

        painter.save();
        painter.setClipPath(shape);
        QRadialGradient glow(box.right() - box.width() * 0.15, box.top(), box.width() * 0.55);
        glow.setColorAt(0, QColor(0x2e, 0xd3, 0xc6, 70));
        glow.setColorAt(1, QColor(0x2e, 0xd3, 0xc6, 0));
        painter.fillRect(box, glow);
        QRadialGradient warm(box.left(), box.bottom(), box.width() * 0.45);
        warm.setColorAt(0, QColor(0xff, 0x8a, 0x5b, 45));
        warm.setColorAt(1, QColor(0xff, 0x8a, 0x5b, 0));
        painter.fillRect(box, warm);
        painter.restore();
    }

    QFont TextFont(int pixelSize, int weight = QFont::Normal)
    {
        QFont font(kTextFamily);
        font.setPixelSize(pixelSize);
        font.setWeight(QFont::Weight(weight));
        font.setHintingPreference(QFont::PreferNoHinting);
        if (!m_fontChecked) {
            m_fontChecked = true;
            const QString got = QFontInfo(font).family();
            if (got.compare(kTextFamily, Qt::CaseInsensitive) != 0)
                QTextStream(stderr) << "ombrel_skinc: warning: font \"" << kTextFamily
                                    << "\" not found, small texts use \"" << got << "\"\n";
        }
        return font;
    }

    // About box band: it is stretched over the top of the box, so it fills
    // its whole rectangle.
    void Logo()
    {
        const int w = 475, h = 85;
        QImage image = NewCanvas(w, h);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath band;
            band.addRect(0, 0, w, h);
            PaintBrandBackground(painter, band, QRectF(0, 0, w, h));
        }
        Svg(image, QStringLiteral("album.svg"), QRectF(14, 8, 86.25, 69));
        const qreal markHeight = 44;
        Svg(image, QStringLiteral("wordmark.svg"), QRectF(118, 13, 404 * markHeight / 133, markHeight));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(TextFont(14));
        painter.setPen(QColor(0xa8, 0xe2, 0xe0));
        painter.drawText(QPointF(120, 73), QStringLiteral("Photo albums that turn the page"));
        painter.end();
        Add(QStringLiteral("logo.png"), w, h, image);
    }

    // Splash: a rounded card floating on a soft shadow; everything outside the
    // card is transparent or partly so, shown through the layered window.
    void Splash()
    {
        const int w = 500, h = 340;
        const QRectF card(18, 12, 464, 304);
        const QPainterPath shape = RoundedOutline(card, 18, ButtonEnds::Both);

        QImage shadow = NewCanvas(w, h);
        {
            QPainter painter(&shadow);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(shape.translated(0, 6), QColor(0, 0, 0, 150));
        }
        QImage image = Blurred(shadow, 7);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            PaintBrandBackground(painter, shape, card);
            painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(RoundedOutline(card.adjusted(0.5, 0.5, -0.5, -0.5), 17.5, ButtonEnds::Both));
        }
        Svg(image, QStringLiteral("album.svg"), QRectF(38, 82, 210, 168));
        const qreal markHeight = 58;
        Svg(image, QStringLiteral("wordmark.svg"), QRectF(268, 104, 404 * markHeight / 133, markHeight));

        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(TextFont(16));
        painter.setPen(QColor(0xb4, 0xe8, 0xe4));
        painter.drawText(QPointF(270, 196), QStringLiteral("Photo albums"));
        painter.drawText(QPointF(270, 216), QStringLiteral("that turn the page"));
        painter.setFont(TextFont(11));
        painter.setPen(QColor(255, 255, 255, 150));
        painter.drawText(QPointF(270, 290), QStringLiteral("Version %1").arg(m_sources.version));
        painter.end();
        Add(QStringLiteral("screen_splash.png"), w, h, image);
    }

private:
    const SkinSources &m_sources;
    std::vector<SkinImage> *m_images;
    QString *m_error;
    bool m_fontChecked = false;
};

} // namespace

bool DrawSkinSet(const SkinSources &sources, std::vector<SkinImage> *images, QString *error)
{
    images->clear();
    error->clear();
    CSkinPainter p(sources, images, error);

    const QString page = QStringLiteral("page.svg"), pages = QStringLiteral("pages.svg");
    const QString photo = QStringLiteral("photo.svg"), photos = QStringLiteral("photos.svg");
    const QString add = QStringLiteral("badge_add.svg"), remove = QStringLiteral("badge_remove.svg");
    const QString clear = QStringLiteral("badge_clear.svg");

    // "vl" and "vr" are the two halves of the split "add page" button.
    p.Button(QStringLiteral("vl"), 35, 23, ButtonEnds::LeftOnly, {page, add});
    p.Button(QStringLiteral("vr"), 18, 23, ButtonEnds::RightOnly, {QStringLiteral("dropdown.svg")});
    p.Button(QStringLiteral("page_del"), 45, 23, ButtonEnds::Both, {page, remove});
    p.Button(QStringLiteral("page_clear"), 45, 23, ButtonEnds::Both, {pages, clear});
    p.Button(QStringLiteral("image_add"), 45, 23, ButtonEnds::Both, {photo, add});
    p.Button(QStringLiteral("image_del"), 45, 23, ButtonEnds::Both, {photo, remove});
    p.Button(QStringLiteral("image_clear"), 45, 23, ButtonEnds::Both, {photos, clear});
    p.PlainButton();
    p.MainToolIcon(QStringLiteral("dui_button_new_normal.png"), QStringLiteral("tool_new.svg"));
    p.MainToolIcon(QStringLiteral("dui_button_open_normal.png"), QStringLiteral("tool_open.svg"));
    p.MainToolIcon(QStringLiteral("dui_button_save_normal.png"), QStringLiteral("tool_save.svg"));
    p.MainToolIcon(QStringLiteral("dui_button_publish_normal.png"), QStringLiteral("tool_publish.svg"));
    p.CanvasToolIcons();
    p.MenuDot();
    p.Logo();
    p.Splash();
    return p.Ok();
}

} // namespace skin
