// The configuration's own XML reader: structure, text decoding, the error
// texts, file limits and encodings.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/base/ProgramFolder.h"
#include "app/CInPlaceXmlReader.h"

namespace {

// Copies up to the terminating zero, so it cannot carry text with zero bytes inside. Non-ASCII
// literals arrive as UTF-8.
QByteArray Bytes(const char *text)
{
    return QByteArray(text);
}

// Uses EXPECT because ASSERT needs a function returning void. The file is flushed and closed when
// the function returns, so a reader given the path sees all bytes.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Name and value pairs, for comparing attribute lists in one go.
QStringList Attributes(const CInPlaceXmlReader &reader, int element)
{
    // Builds strings of its own, so the list does not depend on the reader's buffer. An empty
    // value leaves the equals sign at the end, as in "LM=".
    QStringList list;
    for (const XmlAttribute &a : reader.ReadAttributes(element))
        list << a.name.toString() + u'=' + a.value.toString();
    return list;
}

} // namespace

TEST(XmlReader, LinksElementsInStartTagOrder)
{
    CInPlaceXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(Bytes("<doc><a><b/><c></c></a>\n<d x=\"1\"/></doc><second/>")))
        << reader.ErrorMessage().toStdString();
    // Elements are numbered from 1 in the order of their start tags, and 0 stands for "none" in
    // every link. Here doc is 1, a 2, b 3, c 4, d 5 and second 6.
    ASSERT_EQ(reader.DocumentElement(), 1);
    EXPECT_EQ(reader.Name(1), u"doc");
    const int a = reader.FirstChild(1);
    EXPECT_EQ(reader.Name(a), u"a");
    const int b = reader.FirstChild(a);
    const int c = reader.NextSibling(b);
    const int d = reader.NextSibling(a);
    EXPECT_EQ(reader.Name(b), u"b");
    EXPECT_EQ(reader.Name(c), u"c");
    EXPECT_EQ(reader.Name(d), u"d");
    EXPECT_EQ((QList<int>{a, b, c, d}), (QList<int>{2, 3, 4, 5}));
    // c is the last child of a. The link must end there and not run on to d, the next element in
    // the text.
    EXPECT_EQ(reader.NextSibling(c), 0);
    EXPECT_EQ(reader.FirstChild(c), 0);
    EXPECT_EQ(reader.Parent(b), a);
    EXPECT_EQ(reader.Parent(d), 1);
    EXPECT_EQ(reader.Parent(1), 0);
    // A second top-level element follows the document element as a sibling
    // but is not inside it.
    EXPECT_EQ(reader.NextSibling(1), 6);
    EXPECT_EQ(reader.Name(6), u"second");
    EXPECT_EQ(reader.Parent(6), 0);
    EXPECT_EQ(reader.NextSibling(d), 0);
    // Six elements plus one further record; the count is always one above the number of elements
    // in a loaded document.
    EXPECT_EQ(reader.RecordCount(), 7);
}

TEST(XmlReader, AcceptsTheFormsTheConfigurationUses)
{
    const struct {
        const char *text;
        const char *documentName;
        // Start tags outside comments: in the case with b both inside and after a comment, only a
        // and the second b count, which gives 2.
        int elements;
    } cases[] = {
        {"<a/>", "a", 1},
        {"<a />", "a", 1},
        {"<a></a>", "a", 1},
        {"<?xml version=\"1.0\"?>\n<!-- x -->\n<a/>", "a", 1},
        {"<!-- <b/> --><a><!-- c --><b/></a>", "a", 2},
        {"<!DOCTYPE a -><a/>", "a", 1},
        // A document element without its end tag is accepted, even with an
        // unclosed child directly inside it.
        {"<doc><a/>", "doc", 2},
        {"<doc><a>text", "doc", 2},
        {"  \r\n\t<a/>  \n", "a", 1},
        {"<a_b:c1 x=\"1\" />", "a_b:c1", 1},
        {"<Größe/>", "Größe", 1},
        {"<a>text<b/></a>", "a", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CInPlaceXmlReader reader;
        ASSERT_TRUE(reader.LoadBytes(Bytes(c.text))) << reader.ErrorMessage().toStdString();
        // The expected name is decoded from UTF-8, since one case has an element name with
        // umlauts.
        EXPECT_EQ(reader.Name(reader.DocumentElement()), QString::fromUtf8(c.documentName));
        EXPECT_EQ(reader.RecordCount(), c.elements + 1);
    }
}

TEST(XmlReader, ReportsEachParseErrorWithItsText)
{
    const struct {
        // End tags must match the open name in full: "</ab>" does not close a, nor "</a>" ab. A
        // blank before the closing bracket is refused there, although "<a />" is a valid start
        // tag.
        const char *text;
        const char *message;
    } cases[] = {
        {"<a x='1'/>", "Expected attribute value"},
        {"<a></a >", "Unmatched closing tag"},
        {"<a></b>", "Unmatched closing tag"},
        {"<a></ab>", "Unmatched closing tag"},
        {"<ab></a>", "Unmatched closing tag"},
        {"<a-b/>", "Error while parsing attributes"},
        {"<a x=\"1\" y/>", "Error while parsing attributes"},
        {"<a x=\"1", "Error while parsing attribute string"},
        {"<a x=\"1\"", "Expected start-tag closing"},
        {"<a x=\"1\"/ >", "Expected start-tag closing"},
        {"<a", "Error parsing element name"},
        {"text", "Expected start tag"},
        {"<a><b/>text</a>", "Expected start tag"},
        // Unclosed two levels deep: text, then an empty element.
        {"<doc><a><b>text", "Expected end-tag start"},
        {"<doc><a><b/>", "Expected start tag"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CInPlaceXmlReader reader;
        EXPECT_FALSE(reader.LoadBytes(Bytes(c.text)));
        EXPECT_EQ(reader.ErrorMessage(), QString::fromLatin1(c.message));
        // A failed load leaves the reader empty.
        EXPECT_EQ(reader.DocumentElement(), 0);
        // Zero differs from a loaded document without elements, whose count is 1.
        EXPECT_EQ(reader.RecordCount(), 0);
    }
}

TEST(XmlReader, ErrorContextShowsTheTextWhereParsingFailed)
{
    CInPlaceXmlReader reader;
    ASSERT_FALSE(reader.LoadBytes(Bytes("<a x='1'/>")));
    // The context starts at the character that could not be parsed, here the single quote, and
    // runs to the end of this short text.
    EXPECT_EQ(reader.ErrorContext(), u"'1'/>");

    // After the closed b only a tag may follow, so parsing stops at the first y. Of the 80 left,
    // the context shows 49. The reader is used again straight after a failed load.
    ASSERT_FALSE(reader.LoadBytes("<d><a><b/>" + QByteArray(80, 'y')));
    EXPECT_EQ(reader.ErrorContext(), QString(49, u'y'));
}

TEST(XmlReader, DecodesAttributeValues)
{
    // The five named entities are decoded in a single pass, so "&amp;lt;" ends as "&lt;" and is
    // not decoded again. Numeric references and an ampersand without a matching entity stay as
    // written. A run of white space that begins with a space shrinks to one space; one that begins
    // with a tab or line break is kept. Leading space is shortened but not trimmed away.
    const struct {
        const char *written;
        const char16_t *read;
    } cases[] = {
        {"x &amp;&lt; y", u"x &< y"},
        {"&gt;&quot;&apos;", u">\"'"},
        {"a&#38;b", u"a&#38;b"},
        {"a&amp b", u"a&amp b"},
        {"&", u"&"},
        {"&amp;lt;", u"&lt;"},
        {"one   two", u"one two"},
        {"one \t\n two", u"one two"},
        {"one\ttwo", u"one\ttwo"},
        {"one\n\ntwo", u"one\n\ntwo"},
        {"   lead", u" lead"},
        {"", u""},
        {"a/b>c", u"a/b>c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        CInPlaceXmlReader reader;
        // The second attribute shows that a value which shrinks in decoding, or holds a slash or
        // bracket, does not upset the reading of what follows it.
        ASSERT_TRUE(reader.LoadBytes("<a v=\"" + QByteArray(c.written) + "\" w=\"next\"/>"))
            << reader.ErrorMessage().toStdString();
        const QList<XmlAttribute> attributes = reader.ReadAttributes(1);
        ASSERT_EQ(attributes.size(), 2);
        EXPECT_EQ(attributes[0].name, u"v");
        EXPECT_EQ(attributes[0].value, QStringView(c.read));
        EXPECT_EQ(attributes[1].value, u"next");
    }
}

TEST(XmlReader, ReadsAttributesInOrderWithBlanksAroundTheEqualsSign)
{
    CInPlaceXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(Bytes("<doc><p left = \"0.5\"\n\ttop=\"1\"   LM=\"\"></p></doc>")));
    // Element 2 is p. An attribute with an empty value is still listed, and the capitals of LM are
    // kept.
    EXPECT_EQ(Attributes(reader, 2), (QStringList{"left=0.5", "top=1", "LM="}));
    // doc has no attributes of its own, and those of its child must not be reported for it.
    EXPECT_TRUE(Attributes(reader, 1).isEmpty());
}

TEST(XmlReader, ReturnsAtMost64AttributesOfAnElement)
{
    QByteArray text = "<a";
    for (int i = 1; i <= 70; ++i)
        text += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    // The following element shows that the six attributes past the limit are skipped cleanly: the
    // load succeeds and b gets its own attribute and nothing left over from a.
    text += "><b c=\"d\"/></a>";
    CInPlaceXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(text));
    const QStringList attributes = Attributes(reader, 1);
    ASSERT_EQ(attributes.size(), 64);
    EXPECT_EQ(attributes.first(), u"a1=1");
    EXPECT_EQ(attributes.last(), u"a64=64");
    EXPECT_EQ(Attributes(reader, 2), QStringList{"c=d"});
}

TEST(XmlReader, DecodesElementText)
{
    CInPlaceXmlReader reader;
    // Element text follows the same rules as attribute values: the entity is decoded and the three
    // spaces become one.
    ASSERT_TRUE(reader.LoadBytes(Bytes("<a>x &amp;   y</a>")));
    EXPECT_EQ(reader.Text(1), u"x & y");
    ASSERT_TRUE(reader.LoadBytes(Bytes("<a/>")));
    EXPECT_EQ(reader.Text(1), u"");
}

TEST(XmlReader, TableGrowsByHalfItsSizePlus500)
{
    // Capacity starts at 500 and grows only when the next record no longer fits. 499 elements need
    // 500 records and fill the table exactly; 500 need 501, so it becomes 500 + 250 + 500 = 1250.
    // 1250 elements need 1251, which gives 1250 + 625 + 500 = 2375.
    const struct {
        int elements;
        quint32 capacity;
    } cases[] = {{0, 500}, {499, 500}, {500, 1250}, {1249, 1250}, {1250, 2375}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.elements);
        // A document with nothing but a comment loads successfully and has one record.
        QByteArray text = "<!-- nothing -->";
        if (c.elements > 0)
            text = "<doc>" + QByteArray("<p/>").repeated(c.elements - 1) + "</doc>";
        // A new reader per case, so a table grown by an earlier case cannot affect the capacity
        // measured.
        CInPlaceXmlReader reader;
        ASSERT_TRUE(reader.LoadBytes(text));
        EXPECT_EQ(reader.RecordCount(), c.elements + 1);
        EXPECT_EQ(reader.RecordCapacity(), c.capacity);
    }
}

TEST(XmlReader, DeepNestingDoesNotExhaustTheStack)
{
    // Deep enough that a parser calling itself once per level would risk running out of stack.
    const int depth = 300000;
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    CInPlaceXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(text)) << reader.ErrorMessage().toStdString();
    EXPECT_EQ(reader.RecordCount(), depth + 1);
    // Each element lies directly inside the one numbered before it, so the innermost, 300000, has
    // 299999 as its parent.
    EXPECT_EQ(reader.Parent(depth), depth - 1);
}

TEST(XmlReader, LimitsTheFileSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Exactly 4 MiB is read; one byte more is too large.
    const qint64 limit = 4 * 1024 * 1024;
    // The two tags take 3 + 4 = 7 bytes, so 4194304 - 7 = 4194297 blanks fill the file up to the
    // limit.
    QByteArray exact = "<a>" + QByteArray(limit - 7, ' ') + "</a>";
    ASSERT_EQ(exact.size(), limit);
    CInPlaceXmlReader reader;
    EXPECT_TRUE(reader.LoadFile(WriteFile(dir, "exact.xml", exact)))
        << reader.ErrorMessage().toStdString();
    EXPECT_EQ(reader.Name(1), u"a");

    EXPECT_FALSE(reader.LoadFile(WriteFile(dir, "over.xml", exact + ' ')));
    EXPECT_EQ(reader.ErrorMessage(), u"File too large");
    // The reader still held exact.xml before this call; a refused file must not leave the former
    // document behind.
    EXPECT_EQ(reader.DocumentElement(), 0);

    EXPECT_FALSE(reader.LoadFile(WriteFile(dir, "empty.xml", QByteArray())));
    EXPECT_EQ(reader.ErrorMessage(), u"File is empty");

    // A missing file, a folder and an empty path all end in the same error. No text was read, so
    // the context is empty.
    for (const QString &path : {dir.filePath("missing.xml"), dir.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(reader.LoadFile(path));
        EXPECT_EQ(reader.ErrorMessage(), u"Error opening file");
        EXPECT_EQ(reader.ErrorContext(), u"");
    }
}

TEST(XmlReader, ReadsTheFourEncodingsAlike)
{
    // Covers characters of different lengths in UTF-8, among them a clef outside the basic plane,
    // which takes a surrogate pair in UTF-16. The entity checks that decoding works alike after
    // each conversion.
    const QString document = QStringLiteral("<Größe name=\"日本 &amp; 𝄞\"><b/></Größe>");
    // Both start with their byte order mark; the explicit length takes exactly these two bytes.
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    // Steps through UTF-16 units, so the clef passes as two of them. For U+65E5 the little-endian
    // text gets E5 65 and the big-endian one 65 E5.
    for (QChar c : document) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"utf16le", le},
        {"utf16be", be},
        {"utf16le-odd", le + 'x'}, // an odd last byte is dropped
        {"utf8-bom", "\xEF\xBB\xBF" + document.toUtf8()},
        {"utf8-plain", document.toUtf8()}, // the 8-bit code page is UTF-8
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        CInPlaceXmlReader reader;
        ASSERT_TRUE(reader.LoadFile(WriteFile(dir, file.name, file.bytes)))
            << reader.ErrorMessage().toStdString();
        EXPECT_EQ(reader.Name(1), u"Größe");
        EXPECT_EQ(Attributes(reader, 1), QStringList{QStringLiteral("name=日本 & 𝄞")});
        EXPECT_EQ(reader.Name(reader.FirstChild(1)), u"b");
    }
}

TEST(XmlReader, TakesRelativePathsFromTheProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir, "rel.xml", "<fromProgramFolder/>");
    // Expressed from the program's folder, so it leads to rel.xml only when it is resolved from
    // there.
    const QString relative = QDir(ProgramFolder()).relativeFilePath(dir.filePath("rel.xml"));
    ASSERT_TRUE(QDir::isRelativePath(relative));

    // The current folder, deeper than the program's so that the relative
    // path leads elsewhere from it, holds a file of the same relative name
    // that must not be read; it stays the current folder.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // One level is added for each slash in the program's path, plus one: for a path like
    // "/opt/app/bin" that makes four. The steps upwards in the relative path then end at a
    // different place than they do from the program's folder.
    const QString current =
        other.path() + QString("/d").repeated(ProgramFolder().count(u'/') + 1);
    ASSERT_TRUE(QDir().mkpath(current));
    // Where the relative path leads from the current folder. A reader that resolved it from there
    // would find this file and report the wrong element name.
    const QString decoy = QDir::cleanPath(current + u'/' + relative);
    ASSERT_NE(decoy, dir.filePath("rel.xml"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(decoy).path()));
    QFile decoyFile(decoy);
    ASSERT_TRUE(decoyFile.open(QIODevice::WriteOnly));
    decoyFile.write("<fromCurrentFolder/>");
    // Flushes the decoy to disk, so that it would be complete if it were read by mistake.
    decoyFile.close();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current));

    CInPlaceXmlReader reader;
    // Results are stored and the old folder restored before anything is asserted. A failing ASSERT
    // returns at once and would leave later tests in a temporary folder that is about to be
    // deleted.
    const bool loaded = reader.LoadFile(relative);
    const QString after = QDir::currentPath();
    QDir::setCurrent(previous);
    ASSERT_TRUE(loaded) << reader.ErrorMessage().toStdString();
    EXPECT_EQ(reader.Name(1), u"fromProgramFolder");
    // currentPath reports the folder with symlinks resolved, so the expected path must be
    // canonical too, in case the temporary folder is reached through a link.
    EXPECT_EQ(after, QDir(current).canonicalPath());
}

TEST(XmlReader, LoadingAgainReplacesTheDocument)
{
    CInPlaceXmlReader reader;
    ASSERT_TRUE(reader.LoadBytes(Bytes("<first><a/><b/></first>")));
    ASSERT_TRUE(reader.LoadBytes(Bytes("<second/>")));
    EXPECT_EQ(reader.Name(1), u"second");
    EXPECT_EQ(reader.RecordCount(), 2);
    EXPECT_EQ(reader.FirstChild(1), 0);
    // Number 2 was element a in the first document. It must now read as empty and not give the old
    // name.
    EXPECT_EQ(reader.Name(2), u"");
    reader.Free();
    EXPECT_EQ(reader.DocumentElement(), 0);
}
