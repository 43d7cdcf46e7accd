#pragma once

// The "Text" page of a text note's property sheet: the font (installed
// families), the size, the colour ("Front"), bold, italic, alignment, the
// text itself and a sample "A" in the chosen font and size. OK hands the
// values back; a typed size that is not a number above 1 keeps the old
// size. Cancel changes nothing.
//
//   CWTextProperties values = note.GetProperties();
//   if (CPageText::RunSheet(owner, values)) note.ApplyProperties(values);

#include "page/CWText.h"
#include "ui/dialogs/CPropertyPage.h"

class CColourPicker;
class QComboBox;
class QFontComboBox;
class QPushButton;
class QTextEdit;

class CPageText : public CPropertyPage {
    Q_OBJECT
public:
    static inline const QStringList kSizes = {
        QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
        QStringLiteral("18"), QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"),
        QStringLiteral("26"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72"),
    };

    explicit CPageText(const CWTextProperties &values, QWidget *parent = nullptr);

    // Runs the "Text" sheet on values; true on OK with the edited values.
    static bool RunSheet(QWidget *owner, CWTextProperties &values);

    bool OnOK() override;
    // The values as the page holds them (after OK: as the user left them).
    const CWTextProperties &Values() const { return m_values; }

    QFontComboBox *FontBox() const { return m_font; }
    QComboBox *SizeBox() const { return m_size; }
    CColourPicker *ColourPicker() const { return m_colour; }
    QPushButton *BoldButton() const { return m_bold; }
    QPushButton *ItalicButton() const { return m_italic; }
    QPushButton *AlignButton(unsigned style) const;
    QTextEdit *TextBox() const { return m_text; }
    QTextEdit *Sample() const { return m_sample; }

    // The size text shown for a size in points ("20" for none yet).
    static QString SizeText(double points);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString FontName() const;
    // The size in the box, or 0 when it is no number above 1.
    double TypedSize() const;
    void UpdateTextBox();
    void UpdateSample();
    void SetAlign(unsigned style);

    CWTextProperties m_values;
    QFontComboBox *m_font = nullptr;
    QComboBox *m_size = nullptr;
    CColourPicker *m_colour = nullptr;
    QPushButton *m_bold = nullptr;
    QPushButton *m_italic = nullptr;
    QPushButton *m_left = nullptr;
    QPushButton *m_centre = nullptr;
    QPushButton *m_right = nullptr;
    QTextEdit *m_text = nullptr;
    QTextEdit *m_sample = nullptr;
};
