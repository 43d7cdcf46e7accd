/*
 * Edits the text, font, colour and alignment of a note on one property page. The constructor
 * copies the caller's values into m_values, fills the controls from them and only then connects
 * the signals. From there each change of a control restyles the text box, the sample or both,
 * while m_values stays as it was. OnOK gathers the controls into m_values, and RunSheet copies
 * that to the caller once the sheet is accepted. Until then m_values also serves as the fallback
 * for a blank font name or an unusable size.
 */
#include "ui/dialogs/CPageText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/CPropertySheet.h"
#include "ui/dialogs/ColourTable.h"
#include "ui/dialogs/NumberEditRules.h"

namespace {

constexpr double kNoSize = 0;
const QString kDefaultFont = QStringLiteral("Arial");
const QString kDefaultSize = QStringLiteral("20");

QPushButton *MakeToggle(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCheckable(true);
    // Push buttons in a dialog are auto-default, so without this Enter could press a toggle
    // instead of the dialog's own button.
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    return button;
}

Qt::Alignment AlignmentOf(unsigned style)
{
    switch (style) {
    case CWText::AlignRight:
        return Qt::AlignRight;
    case CWText::AlignCentre:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// Restyles all the text of an edit. The cursor's merge covers the characters already there, and
// the merge on the edit itself covers what is typed next, which matters when the document is
// empty. Merging leaves properties that the format does not set as they are.
void FormatWhole(QTextEdit *edit, const QTextCharFormat &format)
{
    QTextCursor cursor(edit->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    edit->mergeCurrentCharFormat(format);
}

} // namespace

bool CPageText::RunSheet(QWidget *owner, CWTextProperties &values)
{
    CPropertySheet sheet(QStringLiteral("Text"), owner);
    auto *page = new CPageText(values);
    sheet.AddPage(page);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    // The page is read while the sheet still exists. On any other result the function has already
    // returned, so the caller's values are untouched.
    values = page->Values();
    return true;
}

QString CPageText::SizeText(double points)
{
    if (points == kNoSize)
        return kDefaultSize;
    // Rounds to whole points for display, so 12.4 shows as "12".
    return QString::asprintf("%0.0f", points);
}

CPageText::CPageText(const CWTextProperties &values, QWidget *parent)
    : CPropertyPage(QStringLiteral("Text"), parent), m_values(values)
{
    m_font = new QFontComboBox(this);
    m_font->setEditable(true);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->addItems(kSizes);
    m_size->setFixedWidth(72);
    m_colour = new CColourPicker(this);
    m_colour->SetDefaultColour(0xFFFFFFFF);
    m_bold = MakeToggle(QStringLiteral("B"), this);
    QFont boldFont = m_bold->font();
    boldFont.setBold(true);
    m_bold->setFont(boldFont);
    m_italic = MakeToggle(QStringLiteral("I"), this);
    QFont italicFont = m_italic->font();
    italicFont.setItalic(true);
    m_italic->setFont(italicFont);
    m_left = MakeToggle(QStringLiteral("L"), this);
    m_centre = MakeToggle(QStringLiteral("C"), this);
    m_right = MakeToggle(QStringLiteral("R"), this);
    auto *alignGroup = new QButtonGroup(this);
    alignGroup->setExclusive(true);
    // The button ids are the alignment codes themselves. That lets the stored style find its
    // button below, and lets a click pass its id straight to SetAlign.
    alignGroup->addButton(m_left, CWText::AlignLeft);
    alignGroup->addButton(m_centre, CWText::AlignCentre);
    alignGroup->addButton(m_right, CWText::AlignRight);
    m_text = new QTextEdit(this);
    // The page keeps one format for the whole text and OnOK takes plain text, so formatting in
    // pasted text is dropped on entry.
    m_text->setAcceptRichText(false);
    m_text->setTabChangesFocus(true);
    m_sample = new QTextEdit(this);
    m_sample->setReadOnly(true);
    m_sample->setFocusPolicy(Qt::NoFocus);
    m_sample->setFixedHeight(110);
    m_sample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Font:"), this), 0, 0);
    top->addWidget(m_font, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Size:"), this), 0, 2);
    top->addWidget(m_size, 0, 3);
    auto *styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(QStringLiteral("Front"), this));
    styleRow->addWidget(m_colour);
    styleRow->addSpacing(12);
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addSpacing(12);
    styleRow->addWidget(m_left);
    styleRow->addWidget(m_centre);
    styleRow->addWidget(m_right);
    styleRow->addStretch(1);
    top->addLayout(styleRow, 1, 0, 1, 4);
    top->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Type text below:"), this));
    layout->addWidget(m_text, 1);
    layout->addWidget(new QLabel(QStringLiteral("Font size sample:"), this));
    layout->addWidget(m_sample);
    setMinimumSize(440, 380);

    // The values given.
    const QString family = m_values.fontName.isEmpty() ? kDefaultFont : m_values.fontName;
    // MatchFixedString ignores case, so "arial" selects the installed "Arial".
    const int fontIndex = m_font->findText(family, Qt::MatchFixedString);
    if (fontIndex >= 0) {
        m_font->setCurrentIndex(fontIndex);
    } else {
        // A family this machine lacks stays the note's font (drawn with a
        // substitute); it is not swapped for another name.
        m_font->setCurrentIndex(-1);
        m_font->setEditText(family);
    }
    const QString size = SizeText(m_values.fontSize);
    // A size outside the standard list, such as 33, is added at the top so that the lookup after
    // it finds a row to select.
    if (m_size->findText(size) < 0)
        m_size->insertItem(0, size);
    m_size->setCurrentIndex(m_size->findText(size));
    m_colour->SetColour(m_values.foreColor);
    m_bold->setChecked(m_values.bold);
    m_italic->setChecked(m_values.italic);
    // A style code without a button falls back to left, the same choice AlignmentOf makes for the
    // text itself.
    if (QAbstractButton *align = alignGroup->button(int(m_values.alignStyle)))
        align->setChecked(true);
    else
        m_left->setChecked(true);
    m_text->setPlainText(m_values.text);
    m_sample->setPlainText(QStringLiteral("A"));
    // The styling follows setPlainText because it is applied to the text in the documents. It is
    // called by hand here since no signal is connected yet, which also keeps the filling above
    // from restyling once per control.
    SetAlign(m_values.alignStyle);
    UpdateTextBox();
    UpdateSample();

    connect(m_font, &QComboBox::currentTextChanged, this, [this] {
        UpdateTextBox();
        UpdateSample();
    });
    // The size affects the sample alone; UpdateTextBox sets no point size, so large notes stay
    // readable while typing.
    connect(m_size, &QComboBox::currentTextChanged, this, &CPageText::UpdateSample);
    // The picker reports several kinds of message through this signal; just the confirmed
    // selection restyles the text.
    connect(m_colour, &CColourPicker::colourMessage, this, [this](int message, quint32, int) {
        if (message == kCpnSelEndOk) {
            UpdateTextBox();
            UpdateSample();
        }
    });
    for (QPushButton *toggle : {m_bold, m_italic}) {
        connect(toggle, &QPushButton::toggled, this, [this] {
            UpdateTextBox();
            UpdateSample();
        });
    }
    connect(alignGroup, &QButtonGroup::idClicked, this, [this](int id) { SetAlign(unsigned(id)); });
}

QPushButton *CPageText::AlignButton(unsigned style) const
{
    switch (style) {
    case CWText::AlignRight:
        return m_right;
    case CWText::AlignCentre:
        return m_centre;
    default:
        return m_left;
    }
}

void CPageText::showEvent(QShowEvent *event)
{
    CPropertyPage::showEvent(event);
    // The zero timer runs after the show event has been handled, so focus given out during showing
    // does not override this one. With m_text as context, the call is dropped if the text box is
    // destroyed first.
    QTimer::singleShot(0, m_text, [this] { m_text->setFocus(Qt::OtherFocusReason); });
}

QString CPageText::FontName() const
{
    const QString name = m_font->currentText().trimmed();
    // A blank box means the font the note came with, which can itself be empty.
    return name.isEmpty() ? m_values.fontName : name;
}

double CPageText::TypedSize() const
{
    const double size = ReadNumber(m_size->currentText()).value;
    // Zero is the signal for "no usable size" to both callers: a typed 1 gives 0, a typed 1.5
    // stays 1.5.
    return size > 1 ? size : 0;
}

void CPageText::UpdateTextBox()
{
    QTextCharFormat format;
    format.setFontFamilies({FontName()});
    format.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_italic->isChecked());
    // Drawing uses the three colour bytes without the top one, while OnOK stores the picker's
    // value whole.
    format.setForeground(QColor::fromRgb(m_colour->Colour() & 0xFFFFFF));
    FormatWhole(m_text, format);
}

void CPageText::UpdateSample()
{
    QTextCharFormat format;
    format.setFontFamilies({FontName()});
    const double size = TypedSize();
    // The typed size comes first, then the note's own, then 20. With 1 typed, a note of 36 points
    // shows the sample at 36, and a note without a size shows it at 20.
    format.setFontPointSize(size > 0 ? size : (m_values.fontSize > 1 ? m_values.fontSize : 20));
    format.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(m_italic->isChecked());
    format.setForeground(QColor::fromRgb(m_colour->Colour() & 0xFFFFFF));
    FormatWhole(m_sample, format);
}

// Alignment belongs to paragraphs, not characters, so the whole document is selected to reach
// every paragraph, not just the one holding the caret.
void CPageText::SetAlign(unsigned style)
{
    QTextCursor cursor(m_text->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(AlignmentOf(style));
    cursor.mergeBlockFormat(block);
    m_text->setAlignment(AlignmentOf(style));
}

bool CPageText::OnOK()
{
    m_values.text = m_text->toPlainText();
    m_values.foreColor = m_colour->Colour();
    m_values.fontName = FontName();
    const double size = TypedSize();
    // The old size survives an unusable entry, and the page still accepts OK.
    if (size > 1)
        m_values.fontSize = size;
    m_values.bold = m_bold->isChecked();
    m_values.italic = m_italic->isChecked();
    // The buttons are exclusive, so testing two of them is enough and left is what remains.
    if (m_right->isChecked())
        m_values.alignStyle = CWText::AlignRight;
    else if (m_centre->isChecked())
        m_values.alignStyle = CWText::AlignCentre;
    else
        m_values.alignStyle = CWText::AlignLeft;
    return true;
}
