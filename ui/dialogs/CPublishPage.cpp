/*
 * Lets the user choose how and where an album is published, and hands the choice on in two ways.
 * OnInitDialog fills the controls from the project, OnTypeClicked keeps the chosen type and
 * enables the controls that apply to it, and OnOK writes the lasting choices back. Settings reads
 * the controls directly for the publish itself, including the music and page colour, which are not
 * stored in the project here. Both take the folder from Location, which turns the typed text into
 * a full path.
 */
#include "ui/dialogs/CPublishPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/CKestrineProject.h"
#include "app/base/IUserPrompt.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"
#include "ui/dialogs/CColourPicker.h"
#include "ui/dialogs/FolderPicker.h"

namespace {

// One chooser serves all pages and lasts as long as the program. While it is an empty function,
// OnBrowseSound uses the file dialog.
CPublishPage::MusicChooser &Chooser()
{
    static CPublishPage::MusicChooser chooser;
    return chooser;
}

QPushButton *MakeBrowse(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setFixedWidth(32);
    // Push buttons in a dialog are auto-default, so Enter could otherwise open a chooser instead
    // of pressing OK.
    button->setAutoDefault(false);
    return button;
}

} // namespace

void CPublishPage::SetMusicChooser(MusicChooser chooser)
{
    Chooser() = std::move(chooser);
}

// Only the first of several files is looked at: a.mp3 and b.mp3 picked together give the path of
// the folder holding a.mp3.
QString CPublishPage::SoundText(const QStringList &files)
{
    if (files.isEmpty())
        return QString();
    if (files.size() == 1)
        return files.first();
    // Several files name their folder, which the viewer cannot play: the
    // publish then copies no music.
    return QFileInfo(files.first()).absolutePath();
}

// Builds and connects the controls without reading the project; its values arrive with
// OnInitDialog.
CPublishPage::CPublishPage(CKestrineProject *project, QWidget *parent)
    : CPropertyPage(QStringLiteral("Publish"), parent), CProjectSetable(project)
{
    m_html = new QRadioButton(QStringLiteral("HTML"), this);
    m_exe = new QRadioButton(QStringLiteral("EXE"), this);
    m_plain = new QRadioButton(QStringLiteral("PLAIN"), this);
    m_pdf = new QRadioButton(QStringLiteral("PDF"), this);
    m_pdf->setToolTip(QStringLiteral("One PDF of every page at its printed size, for printing"));
    m_dpi = new QSpinBox(this);
    // The spin boxes clamp what OnInitDialog sets, so a stored number outside the range shows as
    // the nearest limit, and OK for PDF stores that limit.
    m_dpi->setRange(kMinPdfDpi, kMaxPdfDpi);
    m_dpi->setSuffix(QStringLiteral(" dpi"));
    m_dpi->setAccessibleName(QStringLiteral("Resolution"));
    m_dpi->setToolTip(QStringLiteral("Page pixels per inch: sets the printed size of the pages"));
    m_bleed = new QDoubleSpinBox(this);
    m_bleed->setRange(0, kMaxPdfBleedMm);
    // Values are rounded to one decimal, so a stored 0.54 shows and reads back as 0.5.
    m_bleed->setDecimals(1);
    m_bleed->setSingleStep(0.5);
    m_bleed->setSuffix(QStringLiteral(" mm"));
    m_bleed->setAccessibleName(QStringLiteral("Bleed"));
    m_bleed->setToolTip(QStringLiteral("The background and the photos at the page's edge run on by this much "
                                       "on every side, with crop marks outside"));
    m_title = new QLineEdit(this);
    m_sound = new QLineEdit(this);
    // The path cannot be typed; on this page it comes from OnBrowseSound.
    m_sound->setReadOnly(true);
    m_soundButton = MakeBrowse(this);
    m_backColour = new CColourPicker(this);
    m_backColour->SetControlId(IDC_BACK_COLOUR);
    m_format = new QComboBox(this);
    m_location = new QLineEdit(this);
    // Typed or chosen with "...".
    m_locationButton = MakeBrowse(this);
    m_autoOpen = new QCheckBox(QStringLiteral("Auto open:"), this);
    // The check box's text stands on its left.
    m_autoOpen->setLayoutDirection(Qt::RightToLeft);
    m_rightToLeft = new QCheckBox(QStringLiteral("Right to left"), this);
    m_rightToLeft->setToolTip(QStringLiteral("The book's pages turn from right to left"));
    m_largeImages = new QCheckBox(QStringLiteral("Sharp zoom images"), this);
    m_largeImages->setToolTip(
        QStringLiteral("Also write each page at twice its size where its photos have the pixels, "
                       "for zoom and high-resolution screens"));

    auto *typeBox = new QGroupBox(QStringLiteral("Output Type:"), this);
    auto *typeRow = new QHBoxLayout(typeBox);
    // Adding the buttons to this layout makes the group box their parent. Radio buttons with the
    // same parent exclude each other, so all four must stay in one box.
    typeRow->addWidget(m_html);
    typeRow->addWidget(m_exe);
    typeRow->addWidget(m_plain);
    typeRow->addWidget(m_pdf);
    typeRow->addStretch(1);

    auto *optionsBox = new QGroupBox(QStringLiteral("Options:"), this);
    auto *options = new QGridLayout(optionsBox);
    options->addWidget(new QLabel(QStringLiteral("Title:"), optionsBox), 0, 0);
    options->addWidget(m_title, 0, 1, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("BgSound:"), optionsBox), 1, 0);
    options->addWidget(m_sound, 1, 1);
    options->addWidget(m_soundButton, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("BackColor:"), optionsBox), 2, 0);
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(m_backColour);
    colourRow->addStretch(1);
    options->addLayout(colourRow, 2, 1, 1, 2);
    options->addWidget(m_rightToLeft, 3, 1, 1, 2, Qt::AlignLeft);
    options->addWidget(m_largeImages, 4, 1, 1, 2, Qt::AlignLeft);
    options->setColumnStretch(1, 1);

    auto *plainBox = new QGroupBox(QStringLiteral("Plain:"), this);
    auto *plain = new QHBoxLayout(plainBox);
    plain->addWidget(new QLabel(QStringLiteral("Format:"), plainBox));
    plain->addWidget(m_format);
    plain->addStretch(1);

    auto *pdfBox = new QGroupBox(QStringLiteral("PDF:"), this);
    auto *pdf = new QHBoxLayout(pdfBox);
    auto *dpiLabel = new QLabel(QStringLiteral("Resolution:"), pdfBox);
    dpiLabel->setBuddy(m_dpi);
    auto *bleedLabel = new QLabel(QStringLiteral("Bleed:"), pdfBox);
    bleedLabel->setBuddy(m_bleed);
    pdf->addWidget(dpiLabel);
    pdf->addWidget(m_dpi);
    pdf->addSpacing(12);
    pdf->addWidget(bleedLabel);
    pdf->addWidget(m_bleed);
    pdf->addStretch(1);

    auto *pathBox = new QGroupBox(QStringLiteral("Path:"), this);
    auto *path = new QGridLayout(pathBox);
    path->addWidget(new QLabel(QStringLiteral("Location:"), pathBox), 0, 0);
    path->addWidget(m_location, 0, 1);
    path->addWidget(m_locationButton, 0, 2);
    path->addWidget(m_autoOpen, 1, 0, 1, 3, Qt::AlignLeft);
    path->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(typeBox);
    layout->addWidget(optionsBox);
    layout->addWidget(plainBox);
    layout->addWidget(pdfBox);
    layout->addWidget(pathBox);
    layout->addStretch(1);
    setMinimumWidth(460);

    m_backColour->setMinimumWidth(90);
    m_format->setEnabled(false);
    // These listen to clicked, which a setChecked from code does not emit. Code that checks a
    // button must therefore also see that OnTypeClicked runs.
    connect(m_html, &QRadioButton::clicked, this, [this] { OnTypeClicked(PublishType::Html); });
    connect(m_exe, &QRadioButton::clicked, this, [this] { OnTypeClicked(PublishType::Exe); });
    connect(m_plain, &QRadioButton::clicked, this, [this] { OnTypeClicked(PublishType::Plain); });
    connect(m_pdf, &QRadioButton::clicked, this, [this] { OnTypeClicked(PublishType::Pdf); });
    connect(m_locationButton, &QPushButton::clicked, this, &CPublishPage::OnBrowseLocation);
    connect(m_soundButton, &QPushButton::clicked, this, &CPublishPage::OnBrowseSound);
}

void CPublishPage::OnInitDialog()
{
    // Without an open project the controls stay as constructed: no type is checked, m_type is HTML
    // and the format list is empty.
    if (!m_project || !m_project->IsOpen())
        return;
    m_location->setText(m_project->PublishLocation());
    // An empty stored title shows the default, so a title the user clears comes back as the
    // default the next time the page is filled.
    m_title->setText(m_project->PublishTitle().isEmpty() ? kDefaultPublishTitle : m_project->PublishTitle());
    // Each new page starts from this fixed colour, as the project is not asked for one.
    m_backColour->SetColour(kInitialBackColour);
    m_autoOpen->setChecked(m_project->PublishAutoOpen());
    m_rightToLeft->setChecked(m_project->PublishRightToLeft());
    m_largeImages->setChecked(m_project->PublishLargeImages());
    // Sorted, as the list shows them.
    const std::pair<const char *, int> formats[] = {
        {"BMP", 1}, {"JPG", 3}, {"PNG", 4}, {"TGA", 7}, {"TIF", 6},
    };
    m_format->clear();
    // The code travels as item data, so the order of the list is free to differ from the codes:
    // TIF stands last but SelectedFormat returns 6 for it.
    for (const auto &[name, code] : formats)
        m_format->addItem(QString::fromLatin1(name), code);
    m_format->setCurrentIndex(0);
    // Connected after the list is filled, so that filling it the first time does not write BMP
    // into the project. The unique connection keeps a repeated fill from storing each change
    // twice.
    connect(m_format, &QComboBox::currentIndexChanged, this, &CPublishPage::OnFormatChanged,
            Qt::UniqueConnection);
    m_dpi->setValue(m_project->PublishDpi());
    m_bleed->setValue(m_project->PublishBleedMm());
    const int stored = m_project->PublishType();
    // A stored number below 0 or above Pdf falls back to HTML. Pdf acts as the upper limit, so a
    // type added after it needs this test changed.
    const PublishType type = stored >= 0 && stored <= int(PublishType::Pdf) ? PublishType(stored) : PublishType::Html;
    TypeButton(type)->setChecked(true);
    // Checking the button emitted no click, so m_type and the enabled states are set here.
    OnTypeClicked(type);
}

// Never returns null: HTML, and a value outside the enum, end at the last return.
QRadioButton *CPublishPage::TypeButton(PublishType type) const
{
    switch (type) {
    case PublishType::Exe:
        return m_exe;
    case PublishType::Plain:
        return m_plain;
    case PublishType::Pdf:
        return m_pdf;
    case PublishType::Html:
        break;
    }
    return m_html;
}

void CPublishPage::OnTypeClicked(PublishType type)
{
    // The one place that changes m_type. OnOK and Settings rely on it and do not ask the radio
    // buttons.
    m_type = type;
    const bool plain = type == PublishType::Plain;
    const bool pdf = type == PublishType::Pdf;
    // Title, music, colour and direction belong to the viewers.
    const bool viewer = !plain && !pdf;
    // Disabling a control keeps its value, so switching type back and forth loses nothing typed.
    m_format->setEnabled(plain);
    m_title->setEnabled(viewer);
    m_backColour->setEnabled(viewer);
    m_soundButton->setEnabled(viewer);
    m_rightToLeft->setEnabled(viewer);
    // Narrower than the other viewer options: EXE does not offer it.
    m_largeImages->setEnabled(type == PublishType::Html);
    m_dpi->setEnabled(pdf);
    m_bleed->setEnabled(pdf);
}

int CPublishPage::SelectedFormat() const
{
    // An empty list, as before OnInitDialog, counts as BMP, whose code is 1.
    return m_format->currentIndex() < 0 ? 1 : m_format->currentData().toInt();
}

void CPublishPage::OnFormatChanged()
{
    // Clearing the list reports index -1, which must not be stored as a choice. A real choice goes
    // to the project without waiting for OK, so Cancel does not undo it.
    if (m_project && m_format->currentIndex() >= 0)
        m_project->SetPublishImageFormat(SelectedFormat());
}

void CPublishPage::OnBrowseLocation()
{
    const QString folder = PickFolder(this, m_location->text());
    // An empty result or a folder that does not exist leaves the typed location alone.
    if (!folder.isEmpty() && IsExistingFolder(folder))
        m_location->setText(folder);
}

void CPublishPage::OnBrowseSound()
{
    QStringList files;
    if (Chooser()) {
        files = Chooser()(this);
    } else {
        files = QFileDialog::getOpenFileNames(this, QString(), QString(), kMusicFilter);
    }
    // Choosing nothing keeps the music picked before.
    if (!files.isEmpty())
        m_sound->setText(SoundText(files));
}

QString CPublishPage::Location() const
{
    // A typed folder as typed, relative to the album's folder, always with
    // a trailing separator as the chooser gives it.
    QString location = m_location->text().trimmed();
    // Must come before the join below, or a blank entry would become the album's own folder and
    // pass the check in OnKillActive.
    if (location.isEmpty())
        return location;
    // The two parts are joined as they are, so the project folder has to end in a separator:
    // /albums/trip/ and a typed ../out make /albums/trip/../out. Without a project folder the path
    // stays relative.
    if (QFileInfo(location).isRelative() && m_project && !m_project->ProjectFolder().isEmpty())
        location = m_project->ProjectFolder() + location;
    // Resolves the dots, giving /albums/out in that example. It also drops a trailing separator,
    // so the separator is added afterwards.
    location = QDir::cleanPath(location);
    EnsureTrailingSeparator(location);
    return location;
}

// Asks Location rather than the raw text, so an entry of spaces counts as missing. Whether the
// folder exists is not checked.
bool CPublishPage::OnKillActive()
{
    if (!Location().isEmpty())
        return true;
    ShowMessage(kNoLocation);
    m_location->setFocus(Qt::OtherFocusReason);
    return false;
}

bool CPublishPage::OnOK()
{
    // The sheet calls OnKillActive only for its current page, so the location can still be empty
    // here when OK is pressed on another one. Then nothing is stored and the sheet may still
    // close.
    if (m_project && !Location().isEmpty()) {
        // Stores the resolved path, so a relative entry comes back as a full one.
        m_project->SetPublishLocation(Location());
        m_project->SetPublishTitle(m_title->text());
        m_project->SetPublishAutoOpen(m_autoOpen->isChecked());
        m_project->SetPublishRightToLeft(m_rightToLeft->isChecked());
        m_project->SetPublishLargeImages(m_largeImages->isChecked());
        // The list starts at BMP whatever the project holds, so storing it for the other types
        // would overwrite the saved format with one nobody chose.
        if (m_type == PublishType::Plain)
            m_project->SetPublishImageFormat(SelectedFormat());
        m_project->SetPublishType(int(m_type));
        if (m_type == PublishType::Pdf) {
            m_project->SetPublishDpi(m_dpi->value());
            m_project->SetPublishBleedMm(m_bleed->value());
        }
    }
    return true;
}

// Reads the live controls, so it must be called while the sheet that owns the page still exists.
// Values of disabled controls are included, and the receiver has to go by the type to know which
// ones count.
PublishSettings CPublishPage::Settings() const
{
    PublishSettings settings;
    settings.type = m_type;
    settings.location = Location();
    settings.title = m_title->text();
    settings.backgroundSound = m_sound->text();
    settings.backColour = m_backColour->Colour();
    settings.plainFormat = SelectedFormat();
    settings.autoOpen = m_autoOpen->isChecked();
    settings.rightToLeft = m_rightToLeft->isChecked();
    settings.largeImages = m_largeImages->isChecked();
    settings.pdfDpi = m_dpi->value();
    settings.pdfBleedMm = m_bleed->value();
    return settings;
}
