// Loading the application configuration: the element tree, the number and
// colour rules of the default section, once-only loading, and the start-up
// steps that depend on it.

#include <limits>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppStartup.h"
#include "app/CApplicationConfig.h"
#include "app/ConfigValues.h"
#include "app/CDefaultSection.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplates.h"
#include "app/CPanelGeometry.h"
#include "app/base/CRecordingPrompt.h"

namespace {

// PAGORA_TEST_DATA has to expand to a string literal, since it is joined to "/config/" by the
// preprocessor's neighbour rule for literals; the closing slash lets tests append a bare file
// name.
const QString kDataDir = QStringLiteral(PAGORA_TEST_DATA "/config/");

// The loaded configuration belongs to the process, not to the fixture, and a second load is
// refused while one is held. Each test therefore starts and ends with nothing loaded, whatever the
// test before it did.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeApplicationConfig();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { FreeApplicationConfig(); }

    // Writes the text to a file in the test's own folder and returns its path. The file is closed
    // when the function returns, so the content is on disk before the path is used. A second call
    // with the same name replaces the content, which the table-driven tests rely on.
    QString Write(const QByteArray &text, const QString &name = QStringLiteral("App.config"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Start-up with the association going to a folder of this test.
    StartupOptions Options(const QString &configPath)
    {
        StartupOptions options;
        options.configPath = configPath;
        options.dataHome = m_dir.filePath("data");
        options.notifier = [](const QString &) {};
        return options;
    }

    // googletest builds a new fixture for each test, so no files carry over from one test to the
    // next; the folder is removed with the fixture.
    QTemporaryDir m_dir;
};

} // namespace

TEST(ConfigNumbers, FollowTheDecimalPrefixRules)
{
    // Leading blanks are skipped, then ASCII digits are read up to the first other character; no
    // digit gives 0. A sign is not a digit, so "-5" and "+5" both give 0, "0900" is decimal 900,
    // and a number too large for 32 bits stops at 0xFFFFFFFF. The texts are UTF-16 so that a
    // non-ASCII digit (U+0661) can be among them.
    const struct {
        const char16_t *text;
        quint32 number;
    } unsignedCases[] = {
        {u"12abc", 12},  {u"abc", 0},           {u"  \t42", 42},     {u"", 0},
        {u"-5", 0},      {u"+5", 0},            {u"0900", 900},      {u"4294967295", 0xFFFFFFFFu},
        {u"99999999999", 0xFFFFFFFFu},          {u"1 2", 1},         {u"\u0661", 0},
    };
    for (const auto &c : unsignedCases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(ReadConfigUnsigned(QStringView(c.text)), c.number);
    }

    // Unlike the unsigned reader, this one takes one sign and an exponent. An incomplete exponent
    // is dropped ("1e" is 1), a comma ends the number ("1,5" is 1), and "0x10" stops after its 0.
    // Whatever would not be finite, such as "nan", "inf" or "1e999", becomes 0, so no such value
    // gets into the layout arithmetic.
    const struct {
        const char16_t *text;
        float number;
    } floatCases[] = {
        {u"0.5", 0.5f},  {u" 0.25x", 0.25f}, {u"+1.5", 1.5f}, {u"-2", -2.0f},  {u"1e2", 100.0f},
        {u"1e", 1.0f},   {u".5", 0.5f},      {u"5.", 5.0f},   {u"abc", 0.0f},  {u"", 0.0f},
        {u"1,5", 1.0f},  {u"nan", 0.0f},     {u"inf", 0.0f},  {u"1e999", 0.0f}, {u"+-1", 0.0f},
        {u"0x10", 0.0f}, {u"-0.333333", -0.333333f},
    };
    for (const auto &c : floatCases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(ReadConfigFloat(QStringView(c.text)), c.number);
    }
}

TEST(DefaultSection, ReadsSizesAndColours)
{
    CDefaultSection defaults;
    EXPECT_EQ(defaults.PageWidth(), 900);
    EXPECT_EQ(defaults.PageHeight(), 1200);
    EXPECT_EQ(defaults.PhotoMargin(), 6);
    EXPECT_EQ(defaults.FrameSize(), 6);
    EXPECT_EQ(defaults.PageBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults.FrameColor(), 0xFF000000u);
    EXPECT_EQ(defaults.Describe(), QString());
    // The default section takes no child elements; AddChild reports that by returning false.
    EXPECT_FALSE(defaults.AddChild(&defaults));

    // Each row sets one attribute and lists all six values, so a change to an unrelated one shows
    // up too. Names match without regard to case and an unknown name changes nothing. A size
    // without digits becomes 0, not the default. A colour needs "#" as its very first character,
    // otherwise the default stays; too many digits also keep it. Short values fill the low bits:
    // "#80" is 0x00000080, with a zero top byte, and "#zz" is 0.
    const struct {
        const char *name;
        const char *value;
        int width, height, margin, frame;
        quint32 background, frameColour;
    } cases[] = {
        {"PageWidth", "12abc", 12, 1200, 6, 6, 0xFFFFFFFF, 0xFF000000},
        {"pagewidth", "abc", 0, 1200, 6, 6, 0xFFFFFFFF, 0xFF000000},
        {"PAGEHEIGHT", " 700", 900, 700, 6, 6, 0xFFFFFFFF, 0xFF000000},
        {"PhotoMarginSize", "0", 900, 1200, 0, 6, 0xFFFFFFFF, 0xFF000000},
        {"framesize", "20px", 900, 1200, 6, 20, 0xFFFFFFFF, 0xFF000000},
        // Beyond the signed range a size stops at the largest one.
        {"PageWidth", "4294967295", std::numeric_limits<int>::max(), 1200, 6, 6, 0xFFFFFFFF,
         0xFF000000},
        {"FrameColor", "FF0000FF", 900, 1200, 6, 6, 0xFFFFFFFF, 0xFF000000},
        {"FrameColor", "#FF0000FF", 900, 1200, 6, 6, 0xFFFFFFFF, 0xFF0000FF},
        {"framecolor", "#ff00ff00", 900, 1200, 6, 6, 0xFFFFFFFF, 0xFF00FF00},
        {"PageBackgroundColor", "#80", 900, 1200, 6, 6, 0x00000080, 0xFF000000},
        {"PageBackgroundColor", "#zz", 900, 1200, 6, 6, 0x00000000, 0xFF000000},
        {"PageBackgroundColor", " #FF000000", 900, 1200, 6, 6, 0xFFFFFFFF, 0xFF000000},
        {"PageBackgroundColor", "#1FF0000000", 900, 1200, 6, 6, 0xFFFFFFFF, 0xFF000000},
        {"PageColour", "#FF000000", 900, 1200, 6, 6, 0xFFFFFFFF, 0xFF000000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // A new section for each row, so that the expected defaults are not disturbed by the
        // attribute set in the row before.
        CDefaultSection section;
        section.SetAttribute(QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        EXPECT_EQ(section.PageWidth(), c.width);
        EXPECT_EQ(section.PageHeight(), c.height);
        EXPECT_EQ(section.PhotoMargin(), c.margin);
        EXPECT_EQ(section.FrameSize(), c.frame);
        EXPECT_EQ(section.PageBackgroundColor(), c.background);
        EXPECT_EQ(section.FrameColor(), c.frameColour);
    }
}

TEST_F(ConfigTest, BuildsTheTreeAndLeavesOutWhatDoesNotBelong)
{
    ASSERT_TRUE(LoadApplicationConfig(kDataDir + "stray_elements.config"));
    const CApplicationConfig &config = ApplicationConfig();

    const CDefaultSection *defaults = config.DefaultSection();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->PageWidth(), 1000);
    EXPECT_EQ(defaults->PageHeight(), 12);
    EXPECT_EQ(defaults->PhotoMargin(), 0);
    EXPECT_EQ(defaults->FrameSize(), 8);
    EXPECT_EQ(defaults->PageBackgroundColor(), 0xFF112233u);
    EXPECT_EQ(defaults->FrameColor(), 0xFF000000u);
    // Parent links lead from each object to the one that holds it; here and below they are checked
    // at every level from section to panel.
    EXPECT_EQ(defaults->Parent(), &config);

    const CLayoutTemplates *templates = config.LayoutTemplates();
    ASSERT_NE(templates, nullptr);
    EXPECT_EQ(templates->Parent(), &config);
    // Unknown elements and everything in them are skipped; the layout placed
    // directly in LayoutTemplates and the elements after the document
    // element appear nowhere.
    ASSERT_EQ(templates->TemplateCount(), 2);
    const CLayoutTemplate *first = templates->TemplateAt(0);
    const CLayoutTemplate *second = templates->TemplateAt(1);
    EXPECT_EQ(first->Name(), u"First");
    EXPECT_EQ(second->Name(), u"Second");
    EXPECT_EQ(first->Parent(), templates);
    EXPECT_EQ(templates->FindLayoutById(55), nullptr);
    EXPECT_EQ(templates->FindLayoutById(99), nullptr);

    ASSERT_EQ(first->LayoutCount(), 2);
    const CLayout *one = first->LayoutAt(0);
    EXPECT_EQ(one->Name(), u"One");
    EXPECT_EQ(one->Id(), 7u);
    EXPECT_EQ(one->Parent(), first);
    EXPECT_EQ(first->LayoutAt(1)->Name(), u"NoId");
    // A layout without an id is kept and reads as id 0, so 0 does not identify a single layout:
    // this one and the layout of the second template share it.
    EXPECT_EQ(first->LayoutAt(1)->Id(), 0u);
    EXPECT_EQ(first->LayoutAt(1)->PanelCount(), 0);
    ASSERT_EQ(second->LayoutCount(), 1);
    EXPECT_EQ(second->LayoutAt(0)->Id(), 0u);

    // The panel nested in a panel is dropped; the one inside the unknown
    // element never becomes an object.
    ASSERT_EQ(one->PanelCount(), 2);
    const CPanelGeometry *panel = one->PanelAt(0);
    EXPECT_EQ(panel->Parent(), one);
    // 0.1 to 0.4 have no exact binary form, so these are compared with a small tolerance. The
    // whole-number margins below can be compared exactly.
    EXPECT_FLOAT_EQ(panel->Left(), 0.1f);
    EXPECT_FLOAT_EQ(panel->Top(), 0.2f);
    EXPECT_FLOAT_EQ(panel->Width(), 0.3f);
    EXPECT_FLOAT_EQ(panel->Height(), 0.4f);
    EXPECT_EQ(panel->LM(), 1.0f);
    EXPECT_EQ(panel->TM(), 2.0f);
    EXPECT_EQ(panel->RM(), -2.0f);
    EXPECT_EQ(panel->BM(), -3.0f);
    // Only left and width given: everything else is 0.
    const CPanelGeometry *partial = one->PanelAt(1);
    EXPECT_EQ(partial->Left(), 0.25f);
    EXPECT_EQ(partial->Width(), 0.5f);
    EXPECT_EQ(partial->Top(), 0.0f);
    EXPECT_EQ(partial->Height(), 0.0f);
    EXPECT_EQ(partial->LM() + partial->TM() + partial->RM() + partial->BM(), 0.0f);
}

TEST_F(ConfigTest, LoadsOncePerProcessUntilFreed)
{
    const QString path = kDataDir + "stray_elements.config";
    ASSERT_TRUE(LoadApplicationConfig(path));
    QString reason;
    // The second load fails even though the path is the same and the file is good. It gives a
    // reason, and the tree of the first load stays in place.
    EXPECT_FALSE(LoadApplicationConfig(path, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_NE(ApplicationConfig().LayoutTemplates(), nullptr);

    FreeApplicationConfig();
    // ApplicationConfig() can still be called after the free; it then gives a configuration whose
    // sections are null, and a new load is accepted.
    EXPECT_EQ(ApplicationConfig().LayoutTemplates(), nullptr);
    EXPECT_EQ(ApplicationConfig().DefaultSection(), nullptr);
    EXPECT_TRUE(LoadApplicationConfig(path));
}

TEST_F(ConfigTest, SucceedsOnlyWhenAnObjectIsCreatedBelowTheDocumentElement)
{
    // The name of the document element does not matter, but a known element inside an unknown one
    // does not count, so the "More" row fails. Text that breaks off after a known element still
    // loads, because the object had been created by then.
    const struct {
        const char *text;
        bool loads;
    } cases[] = {
        {"<ApplicationConfig>only text</ApplicationConfig>", false},
        {"<ApplicationConfig/>", false},
        {"<!-- no element -->", false},
        {"<cfg><Other/><More><LayoutTemplates/></More></cfg>", false},
        {"<cfg><LayoutTemplates/></cfg>", true},
        {"<cfg><DefaultSection/></cfg>", true},
        // A panel is created, not taken by the configuration, and freed.
        {"<cfg><Panel left=\"1\"/></cfg>", true},
        {"<cfg><LayoutTemplates>", true},
        {"<cfg><LayoutTemplates x='1'/></cfg>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Needed before each row: a row that loads leaves its configuration behind, and the next
        // load would be refused whatever its text.
        FreeApplicationConfig();
        EXPECT_EQ(LoadApplicationConfig(Write(c.text)), c.loads);
    }
    // Without this free, the load below could return false because of the once-only rule and not
    // because the file is missing.
    FreeApplicationConfig();
    EXPECT_FALSE(LoadApplicationConfig(m_dir.filePath("missing.config")));
}

TEST_F(ConfigTest, LaterSectionReplacesTheEarlierOne)
{
    // Sections are replaced whole, not merged. The width of 100 goes with the first
    // DefaultSection, so the width is back at the default 900, and the empty second
    // LayoutTemplates takes the place of the one holding template "a".
    ASSERT_TRUE(LoadApplicationConfig(Write(
        "<cfg><DefaultSection PageWidth=\"100\"/><LayoutTemplates><LayoutTemplate name=\"a\"/>"
        "</LayoutTemplates><DefaultSection PageHeight=\"200\"/><LayoutTemplates/></cfg>")));
    const CDefaultSection *defaults = ApplicationConfig().DefaultSection();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->PageWidth(), 900);
    EXPECT_EQ(defaults->PageHeight(), 200);
    EXPECT_EQ(ApplicationConfig().LayoutTemplates()->TemplateCount(), 0);
}

TEST_F(ConfigTest, ConfigurationWithoutDefaultSectionLoads)
{
    ASSERT_TRUE(LoadApplicationConfig(Write("<cfg><LayoutTemplates/></cfg>")));
    // A successful load does not promise a default section, so code that uses this pointer has to
    // check it for null.
    EXPECT_EQ(ApplicationConfig().DefaultSection(), nullptr);
}

TEST_F(ConfigTest, StartupChoosesTheFirstLayoutOfTheFourthTemplate)
{
    // The ids show which layout was picked: 4 is the first layout of the fourth template, while 1
    // would mean the fallback to the first layout of all.
    const QByteArray four = "<cfg><LayoutTemplates>"
                            "<LayoutTemplate><Layout id=\"1\"/></LayoutTemplate>"
                            "<LayoutTemplate/>"
                            "<LayoutTemplate><Layout id=\"3\"/></LayoutTemplate>"
                            "<LayoutTemplate><Layout id=\"4\"/><Layout id=\"5\"/></LayoutTemplate>"
                            "</LayoutTemplates></cfg>";
    // When the fourth template is absent or has no layout, the search falls back to the first
    // layout in document order, passing over empty templates: in the second row the first template
    // is empty, so layout 2 is chosen. Without a layout anywhere, start-up fails.
    const struct {
        const char *name;
        QByteArray text;
        bool starts;
        quint32 layoutId;
    } cases[] = {
        {"four templates", four, true, 4},
        {"fewer than four: the first layout there is",
         "<cfg><LayoutTemplates><LayoutTemplate/><LayoutTemplate><Layout id=\"2\"/><Layout id=\"3\"/>"
         "</LayoutTemplate></LayoutTemplates></cfg>",
         true, 2},
        {"empty fourth template",
         "<cfg><LayoutTemplates><LayoutTemplate><Layout id=\"1\"/></LayoutTemplate><LayoutTemplate/>"
         "<LayoutTemplate/><LayoutTemplate/></LayoutTemplates></cfg>",
         true, 1},
        {"no layout at all", "<cfg><LayoutTemplates><LayoutTemplate/></LayoutTemplates></cfg>",
         false, 0},
        {"no templates", "<cfg><DefaultSection/></cfg>", false, 0},
        {"no element", "<cfg/>", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FreeApplicationConfig();
        // Made before start-up so that it receives the messages, and anew for each row so that the
        // texts of earlier rows are not counted.
        CRecordingPrompt prompt;
        const bool started = StartApplication(Options(Write(c.text)));
        EXPECT_EQ(started, c.starts);
        if (c.starts) {
            EXPECT_TRUE(prompt.Texts().isEmpty());
            ASSERT_NE(LastSpecifiedLayout(), nullptr);
            EXPECT_EQ(LastSpecifiedLayout()->Id(), c.layoutId);
        } else {
            EXPECT_EQ(prompt.Texts(), QStringList{"Failed to load application config"});
            // value(0) gives a default entry when the list is empty, so a missing message fails
            // the comparison instead of reading past the end.
            EXPECT_EQ(prompt.messages.value(0).caption, u"Pagora");
            EXPECT_EQ(LastSpecifiedLayout(), nullptr);
            // In the "no layout at all" row the file itself loads, since a LayoutTemplates object
            // is created. A start-up that then fails has to free that configuration again, not
            // just return false.
            EXPECT_EQ(ApplicationConfig().LayoutTemplates(), nullptr);
        }
    }

    // The last row did not start, so this shutdown runs with nothing loaded; it has to cope with
    // that and leave both pointers null.
    ShutdownApplication();
    EXPECT_EQ(LastSpecifiedLayout(), nullptr);
    EXPECT_EQ(ApplicationConfig().LayoutTemplates(), nullptr);
}

TEST_F(ConfigTest, StartupGoesOnWhenTheAssociationCannotBeWritten)
{
    StartupOptions options = Options(kDataDir + "stray_elements.config");
    // A file where the data folder should be: nothing can be created in it.
    options.dataHome = Write("not a folder", "data-file");
    CRecordingPrompt prompt;
    EXPECT_TRUE(StartApplication(options));
    // The failed association is reported but does not stop start-up, and this is the sole message.
    EXPECT_EQ(prompt.Texts(), QStringList{"Failed to associated with extension"});
    ASSERT_NE(LastSpecifiedLayout(), nullptr);
    // The file has two templates, fewer than four, so the fallback picks the first layout there
    // is, named "One".
    EXPECT_EQ(LastSpecifiedLayout()->Name(), u"One");
}

TEST_F(ConfigTest, StartupRegistersTheAssociationBeforeReadingTheConfiguration)
{
    CRecordingPrompt prompt;
    StartupOptions options = Options(m_dir.filePath("missing.config"));
    EXPECT_FALSE(StartApplication(options));
    EXPECT_EQ(prompt.Texts(), QStringList{"Failed to load application config"});
    // The configuration is missing and start-up fails, yet the desktop entry is there, so it was
    // written before the load was tried. It goes below the data folder of the options, not the
    // user's own.
    EXPECT_TRUE(QFile::exists(options.dataHome + "/applications/pagora-kst.desktop"));
}

TEST_F(ConfigTest, DeeplyNestedConfigurationLoads)
{
    // Deep enough that code calling itself once per level, while reading or while freeing the
    // tree, would risk running out of stack. Keep both free of such recursion.
    const int depth = 200000;
    QByteArray text = "<cfg><LayoutTemplates><LayoutTemplate><Layout id=\"3\">";
    text += QByteArray("<Panel>").repeated(depth) + QByteArray("</Panel>").repeated(depth);
    text += "</Layout></LayoutTemplate></LayoutTemplates></cfg>";
    ASSERT_TRUE(LoadApplicationConfig(Write(text)));
    const CLayout *layout = ApplicationConfig().LayoutTemplates()->FindLayoutById(3);
    ASSERT_NE(layout, nullptr);
    // The outermost panel belongs to the layout; the 199999 inside it are dropped, as a panel
    // takes no panels.
    EXPECT_EQ(layout->PanelCount(), 1);
}
