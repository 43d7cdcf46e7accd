#include "app/CInPlaceXmlReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/base/ProgramFolder.h"
#include "publish/files/FileHelpers.h"

namespace {

constexpr quint32 kFirstCapacity = 500;
constexpr int kMaxContext = 49;

bool IsBlank(char16_t c)
{
    return c != 0 && c <= 0x20;
}

// Letters and digits (whole characters, so a letter outside the basic plane
// counts too), '_' and ':'. '-' and '.' end a name.
int NameCharLength(const char16_t *p)
{
    const char16_t c = p[0];
    if (c == u'_' || c == u':')
        return 1;
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(p[1])) {
        const char32_t ucs4 = QChar::surrogateToUcs4(c, p[1]);
        return (QChar::isLetter(ucs4) || QChar::isDigit(ucs4)) ? 2 : 0;
    }
    return (QChar::isLetter(c) || QChar::isDigit(c)) ? 1 : 0;
}

// Reads the longest run of name characters at position.
void ReadName(const char16_t *text, qsizetype &position)
{
    while (int length = NameCharLength(text + position))
        position += length;
}

bool StartsWith(const char16_t *p, const char16_t *what)
{
    // Stops at the first difference, so it never reads past the final zero.
    for (; *what; ++p, ++what) {
        if (*p != *what)
            return false;
    }
    return true;
}

} // namespace

CInPlaceXmlReader::CInPlaceXmlReader() = default;
CInPlaceXmlReader::~CInPlaceXmlReader() = default;

void CInPlaceXmlReader::Free()
{
    m_text = QString();
    m_chars = nullptr;
    std::vector<Record>().swap(m_records);
    m_count = 0;
    m_capacity = 0;
}

bool CInPlaceXmlReader::LoadFile(const QString &path)
{
    Free();
    m_errorContext.clear();

    // A relative path is taken from the program's folder, not from the
    // process's current folder (which is left alone).
    QString fullPath = path;
    if (!path.isEmpty() && QDir::isRelativePath(path))
        fullPath = QDir::cleanPath(ProgramFolder() + path);

    // Only a regular file is read: a FIFO would block, a device never end.
    QFile file(fullPath);
    if (path.isEmpty() || !OpenRegularFile(file, fullPath)) {
        m_errorMessage = QStringLiteral("Error opening file");
        return false;
    }
    const qint64 size = file.size();
    if (size == 0) {
        m_errorMessage = QStringLiteral("File is empty");
        return false;
    }
    if (size > kMaxFileSize) {
        m_errorMessage = QStringLiteral("File too large");
        return false;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(bytes.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    file.close();
    if (got < size) {
        m_errorMessage = QStringLiteral("Could not read file");
        return false;
    }
    return Decode(bytes) && Parse();
}

bool CInPlaceXmlReader::LoadBytes(const QByteArray &bytes)
{
    Free();
    m_errorContext.clear();
    if (bytes.isEmpty()) {
        m_errorMessage = QStringLiteral("File is empty");
        return false;
    }
    if (bytes.size() > kMaxFileSize) {
        m_errorMessage = QStringLiteral("File too large");
        return false;
    }
    return Decode(bytes) && Parse();
}

bool CInPlaceXmlReader::Decode(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        // UTF-16 with its marker; an odd last byte is dropped.
        const bool bigEndian = b[0] == 0xFE;
        const qsizetype units = (n - 2) / 2;
        m_text.resize(units);
        char16_t *out = reinterpret_cast<char16_t *>(m_text.data());
        for (qsizetype i = 0; i < units; ++i) {
            const unsigned char lo = b[2 + 2 * i];
            const unsigned char hi = b[3 + 2 * i];
            out[i] = bigEndian ? char16_t(lo << 8 | hi) : char16_t(hi << 8 | lo);
        }
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        m_text = QString::fromUtf8(bytes.constData() + 3, n - 3);
    } else {
        // The 8-bit code page of this platform is UTF-8.
        m_text = QString::fromUtf8(bytes);
    }
    m_text.append(QChar(0));
    m_chars = reinterpret_cast<char16_t *>(m_text.data());
    return true;
}

int CInPlaceXmlReader::AddRecord(int parent, qsizetype nameOffset)
{
    if (quint32(m_count) == m_capacity) {
        m_capacity = m_capacity == 0 ? kFirstCapacity : m_capacity + m_capacity / 2 + 500;
        m_records.reserve(m_capacity);
    }
    Record record;
    record.nameOffset = qint32(nameOffset);
    record.parent = parent;
    m_records.push_back(record);
    return m_count++;
}

bool CInPlaceXmlReader::Fail(const char *message, qsizetype position)
{
    m_errorMessage = QString::fromLatin1(message);
    m_errorContext.clear();
    if (m_chars) {
        for (qsizetype i = position; m_chars[i] != 0 && m_errorContext.size() < kMaxContext; ++i)
            m_errorContext.append(QChar(m_chars[i]));
    }
    Free();
    return false;
}

void CInPlaceXmlReader::SkipBlanks(qsizetype &position) const
{
    while (IsBlank(m_chars[position]))
        ++position;
}

qsizetype CInPlaceXmlReader::ReadText(qsizetype &position, char16_t stop)
{
    static const struct {
        const char16_t *name; // after the '&'
        qsizetype length;
        char16_t character;
    } entities[] = {
        {u"amp;", 4, u'&'}, {u"lt;", 3, u'<'}, {u"gt;", 3, u'>'},
        {u"quot;", 5, u'"'}, {u"apos;", 5, u'\''},
    };

    char16_t *text = m_chars;
    qsizetype in = position;
    qsizetype out = position;
    while (text[in] != 0 && text[in] != stop) {
        const char16_t c = text[in];
        if (c == u'&') {
            bool decoded = false;
            for (const auto &entity : entities) {
                if (StartsWith(text + in + 1, entity.name)) {
                    text[out++] = entity.character;
                    in += 1 + entity.length;
                    decoded = true;
                    break;
                }
            }
            if (!decoded)
                text[out++] = text[in++];
        } else if (c == u' ' && !m_keepBlanks) {
            text[out++] = text[in++];
            while (IsBlank(text[in]))
                ++in;
        } else {
            text[out++] = text[in++];
        }
    }
    // What decoding freed up becomes spaces, so the text keeps its length.
    for (qsizetype i = out; i < in; ++i)
        text[i] = u' ';
    position = in;
    return out;
}

bool CInPlaceXmlReader::Parse()
{
    m_records.clear();
    m_capacity = 0;
    m_count = 0;
    AddRecord(0, 0); // the document
    m_errorMessage.clear();
    m_errorContext.clear();

    // Elements whose content is being read, innermost last. Parsing works
    // level by level without recursion, so deep nesting cannot exhaust the
    // stack.
    struct OpenElement {
        int element;
        qsizetype nameEnd;
        qsizetype textEnd;
    };
    std::vector<OpenElement> open;

    char16_t *text = m_chars;
    qsizetype pos = 0;
    int parent = 0;  // the parent of the level being read
    int previous = 0; // the previous element of that level

    // Checks the end tag at pos of the innermost open element and returns
    // to the level that holds it.
    auto closeElement = [&](const OpenElement &element) -> bool {
        const Record &record = m_records[size_t(element.element)];
        const qsizetype nameLength = element.nameEnd - record.nameOffset;
        qsizetype p = pos + 2; // past "</"
        for (qsizetype i = 0; i < nameLength; ++i, ++p) {
            if (text[p] != text[record.nameOffset + i])
                return Fail("Unmatched closing tag", pos);
        }
        if (text[p] != u'>')
            return Fail("Unmatched closing tag", pos);
        text[element.textEnd] = 0;
        text[pos] = 0;
        pos = p + 1;
        text[element.nameEnd] = 0;
        SkipBlanks(pos);
        previous = element.element;
        parent = record.parent;
        return true;
    };

    SkipBlanks(pos);
    for (;;) {
        if (text[pos] == u'?')
            ++pos;
        if (text[pos] == 0) {
            if (parent <= 1)
                return true;
            return Fail("Expected start tag", pos);
        }
        if (text[pos] != u'<')
            return Fail("Expected start tag", pos);
        if (text[pos + 1] == u'/') {
            // This level ends; the enclosing element checks its end tag.
            if (open.empty())
                return true;
            const OpenElement element = open.back();
            open.pop_back();
            if (!closeElement(element))
                return false;
            continue;
        }

        text[pos++] = 0;
        if (text[pos] == u'!' || text[pos] == u'?') {
            // Comments and every other "<!" declaration end at the next
            // "->"; processing instructions at the next "?>".
            const char16_t first = text[pos] == u'!' ? u'-' : u'?';
            while (text[pos] != 0 && !(text[pos] == first && text[pos + 1] == u'>'))
                ++pos;
            if (text[pos] != 0)
                pos += 2;
            SkipBlanks(pos);
            continue;
        }

        SkipBlanks(pos);
        const int element = AddRecord(parent, pos);
        if (previous != 0)
            m_records[size_t(previous)].nextSibling = element;
        else if (parent != 0)
            m_records[size_t(parent)].firstChild = element;

        ReadName(text, pos);
        if (text[pos] == 0)
            return Fail("Error parsing element name", pos);
        const qsizetype nameEnd = pos;

        if (text[pos] != u'>' && text[pos] != u'/') {
            text[pos++] = 0;
            SkipBlanks(pos);
            while (text[pos] != 0 && text[pos] != u'>' && text[pos] != u'/') {
                ReadName(text, pos);
                SkipBlanks(pos);
                if (text[pos] != u'=')
                    return Fail("Error while parsing attributes", pos);
                text[pos++] = 0;
                SkipBlanks(pos);
                if (text[pos] != u'"')
                    return Fail("Expected attribute value", pos);
                ++pos;
                const qsizetype valueEnd = ReadText(pos, u'"');
                if (text[pos] == 0)
                    return Fail("Error while parsing attribute string", pos);
                // The value ends where its decoded text ends, not at the
                // spaces that fill up to the closing quote.
                text[valueEnd] = 0;
                text[pos++] = 0;
                SkipBlanks(pos);
            }
        }
        SkipBlanks(pos);

        if (text[pos] == u'/' && text[pos + 1] == u'>') {
            m_records[size_t(element)].contentOffset = qint32(pos);
            text[pos] = 0;
            pos += 2;
            text[nameEnd] = 0;
            SkipBlanks(pos);
            previous = element;
            continue;
        }
        if (text[pos] != u'>')
            return Fail("Expected start-tag closing", pos);
        m_records[size_t(element)].contentOffset = qint32(++pos);

        const qsizetype textEnd = ReadText(pos, u'<');
        if (text[pos] == 0) {
            if (parent <= 1)
                return true;
            return Fail("Expected end-tag start", pos);
        }
        const OpenElement opened{element, nameEnd, textEnd};
        if (text[pos + 1] == u'/') {
            if (!closeElement(opened))
                return false;
            continue;
        }
        // The element has children: read the level inside it.
        open.push_back(opened);
        parent = element;
        previous = 0;
    }
}

int CInPlaceXmlReader::FirstChild(int element) const
{
    return IsValid(element) ? m_records[size_t(element)].firstChild : 0;
}

int CInPlaceXmlReader::NextSibling(int element) const
{
    return IsValid(element) ? m_records[size_t(element)].nextSibling : 0;
}

int CInPlaceXmlReader::Parent(int element) const
{
    return IsValid(element) ? m_records[size_t(element)].parent : 0;
}

qsizetype CInPlaceXmlReader::NameEnd(qsizetype offset) const
{
    ReadName(m_chars, offset);
    return offset;
}

QStringView CInPlaceXmlReader::Name(int element) const
{
    if (!IsValid(element))
        return {};
    // The name is the run of name characters; an element left open at the
    // end of the text has no terminating zero written after it.
    const qsizetype start = m_records[size_t(element)].nameOffset;
    return QStringView(m_chars + start, NameEnd(start) - start);
}

QStringView CInPlaceXmlReader::Text(int element) const
{
    if (!IsValid(element))
        return {};
    // An empty element's content offset is its "/>", zero by now.
    const char16_t *start = m_chars + m_records[size_t(element)].contentOffset;
    qsizetype length = 0;
    while (start[length] != 0)
        ++length;
    return QStringView(start, length);
}

QList<XmlAttribute> CInPlaceXmlReader::ReadAttributes(int element) const
{
    QList<XmlAttribute> attributes;
    if (!IsValid(element))
        return attributes;
    const Record &record = m_records[size_t(element)];
    const char16_t *text = m_chars;
    const qsizetype end = record.contentOffset;
    // The start tag is zero-separated by now: name, blanks, zero for '=',
    // blanks, quote, value, zero, padding spaces, zero for the closing quote.
    qsizetype pos = NameEnd(record.nameOffset);
    while (pos < end && attributes.size() < kMaxAttributes) {
        while (pos < end && (text[pos] == 0 || IsBlank(text[pos])))
            ++pos;
        if (pos >= end || text[pos] == u'>' || text[pos] == u'/')
            break;
        const qsizetype nameStart = pos;
        ReadName(text, pos);
        const QStringView name(text + nameStart, pos - nameStart);
        while (pos < end && text[pos] != u'"')
            ++pos;
        if (pos >= end)
            break;
        const qsizetype valueStart = ++pos;
        while (text[pos] != 0)
            ++pos;
        attributes.append({name, QStringView(text + valueStart, pos - valueStart)});
        ++pos;
    }
    return attributes;
}
