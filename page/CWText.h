#pragma once

// A text note on a page: text, font, size in points, colour, bold, italic
// and alignment, drawn above the photos. Its size in points refers to the
// page: on screen it is divided by the page-to-canvas scale, in an export it
// is used as it stands (pages are drawn on 96-dpi bitmaps).

#include <functional>

#include <QFont>

#include "page/CWidget.h"

// What the "Text" property editor shows and returns.
struct CWTextProperties {
    QString text;
    QString fontName;
    double fontSize = 0;
    quint32 foreColor = 0;
    bool bold = false;
    bool italic = false;
    unsigned alignStyle = 1;
};

class CWText : public CWidget {
public:
    enum Align : unsigned { AlignLeft = 1, AlignRight = 2, AlignCentre = 3 };

    CWText();
    CWText(const CWText &other);
    ~CWText() override;

    // A new note at (x, y) on a canvas: rect (x, y, x + 100, y + 30), scale
    // recorded with pageSize and the canvas size, text "Type in here" sized
    // to one twentieth of the page height.
    static std::unique_ptr<CWText> CreateAt(const QPoint &point, IWidgetCanvas *canvas, const QSize &pageSize,
                                            const QSize &canvasSize);

    // The base attributes plus "Text", "FontName", "FontSize", "IsItalic",
    // "IsBold", "AlginStyle", in the project file's order.
    void Save(pugi::xml_node element) const override;
    void Load(pugi::xml_node element) override;
    std::unique_ptr<CWidget> Clone() const override;
    void Draw(QPainter *dc) override;
    // A text note is never filled.
    void DrawBackground(QPainter *) override {}
    // Runs the installed property editor; on OK takes its values, sets the
    // text and redraws the canvas at once.
    void Properties() override;

    // Stores the text. The first time (font size 0) it also chooses the
    // font size and fits rect around the text.
    void SetText(const QString &text);

    const QString &Text() const { return m_text; }
    const QString &FontName() const { return m_fontName; }
    void SetFontName(const QString &name) { m_fontName = name; }
    double FontSize() const { return m_fontSize; }
    void SetFontSize(double points) { m_fontSize = points; }
    bool IsBold() const { return m_bold; }
    void SetBold(bool bold) { m_bold = bold; }
    bool IsItalic() const { return m_italic; }
    void SetItalic(bool italic) { m_italic = italic; }
    unsigned AlignStyle() const { return m_alignStyle; }
    void SetAlignStyle(unsigned style) { m_alignStyle = style; }

    CWTextProperties GetProperties() const;
    void ApplyProperties(const CWTextProperties &properties);

    // The "Text" editor of the user interface; returns true on OK with the
    // edited values in properties. None installed: Properties does nothing.
    using PropertiesEditor = std::function<bool(CWTextProperties &properties)>;
    static void SetPropertiesEditor(PropertiesEditor editor);

    // The font the note is drawn with at a size in points; a family that is
    // not installed falls back to the generic sans-serif family.
    QFont MakeFont(double points) const;
    // Qt alignment and wrapping flags of the align style.
    int TextFlags() const;

private:
    QString m_text = QStringLiteral("CWText");
    QString m_fontName = QStringLiteral("Arial");
    double m_fontSize = 0;
    bool m_bold = false;
    bool m_italic = false;
    unsigned m_alignStyle = AlignLeft;
};
