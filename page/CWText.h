#pragma once

// A text note on a page: text, font, size in points, colour, bold, italic
// and alignment, drawn above the photos. Its size in points refers to the
// page: on screen it is divided by the page-to-canvas scale, in an export it
// is used as it stands (pages are drawn on 96-dpi bitmaps).

#include <functional>

#include <QFont>
#include <QSizeF>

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
    // to one twentieth of the page height, then moved back inside the
    // canvas where it would leave it (FitBoxToText).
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
    // Runs the installed property editor; on OK takes its values (the box
    // grows to hold them) and redraws the canvas at once.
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
    // Takes edited values: SetText, then FitBoxToText.
    void ApplyProperties(const CWTextProperties &properties);

    // Makes the box hold its text, on the canvas and at page scale alike
    // (so an export shows every word the window does): wrapped at its
    // width, the box grows to the right (to the widest word) and down (to
    // the last line), never below a readable size (one line, a few letters
    // wide); where it would leave the canvas it moves back inside, and only
    // a text too big for the canvas widens it further, up to the whole
    // canvas. The box never shrinks. The canvas is the recorded canvas size
    // (the one the rectangle refers to), else the canvas window's size;
    // without either the box only grows.
    void FitBoxToText();

    // The "Text" editor of the user interface; returns true on OK with the
    // edited values in properties. None installed: Properties does nothing.
    using PropertiesEditor = std::function<bool(CWTextProperties &properties)>;
    static void SetPropertiesEditor(PropertiesEditor editor);

    // The font the note is drawn with at a size in points; a family that is
    // not installed falls back to the generic sans-serif family.
    QFont MakeFont(double points) const;
    // The size in points the note is drawn at on the canvas.
    double CanvasFontSize() const { return m_fontSize / double(ScreenScale()); }
    // Qt alignment and wrapping flags of the align style.
    int TextFlags() const;

private:
    // What the text needs on the canvas at a box width, in canvas pixels:
    // the box (the larger of the canvas's and the page's measure, converted
    // to canvas pixels, with a little to spare), the widest word and the
    // height of a line.
    struct TextBox {
        QSizeF size;
        double word = 0;
        double line = 0;
    };
    TextBox MeasureBox(double width) const;

    QString m_text = QStringLiteral("CWText");
    QString m_fontName = QStringLiteral("Arial");
    double m_fontSize = 0;
    bool m_bold = false;
    bool m_italic = false;
    unsigned m_alignStyle = AlignLeft;
};
