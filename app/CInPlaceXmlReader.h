#pragma once

// The small XML reader of the application configuration. It loads a whole
// file (at most 4 MiB), decodes it to UTF-16 and parses it in place: names
// and values are zero-terminated inside the text instead of being copied,
// and elements are records of one flat table linked by index. It reads what
// the configuration needs and no more: nested elements, attributes in double
// quotes, the five predefined entities; comments, declarations and
// processing instructions are skipped.
//
// Record 0 stands for the document; elements get 1, 2, 3, ... in the order
// of their start tags, and the document element is record 1. Index 0 means
// "none" in every link. Views returned point into the text and stay valid
// until the next LoadFile or Free.
//
// Not thread-safe; used once at start-up.

#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QStringView>

struct XmlAttribute {
    QStringView name;
    QStringView value;
};

class CInPlaceXmlReader {
public:
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
    static constexpr int kMaxAttributes = 64;

    CInPlaceXmlReader();
    ~CInPlaceXmlReader();
    CInPlaceXmlReader(const CInPlaceXmlReader &) = delete;
    CInPlaceXmlReader &operator=(const CInPlaceXmlReader &) = delete;

    // Frees the previous document, then reads, decodes and parses the file.
    // A relative path is taken from the program's folder. False on any
    // failure, with ErrorMessage set and the reader left empty.
    bool LoadFile(const QString &path);
    // Parses text already in memory, as LoadFile does after decoding; used
    // where the bytes do not come from a file.
    bool LoadBytes(const QByteArray &bytes);

    // Record 1 when the document has an element, otherwise 0.
    int DocumentElement() const { return m_count > 1 ? 1 : 0; }
    int FirstChild(int element) const;
    int NextSibling(int element) const;
    int Parent(int element) const;
    QStringView Name(int element) const;
    // The element's decoded text up to its first child; empty for an empty
    // element. Nothing in the program reads it; tests do.
    QStringView Text(int element) const;
    // The element's attributes in document order, at most kMaxAttributes.
    QList<XmlAttribute> ReadAttributes(int element) const;

    const QString &ErrorMessage() const { return m_errorMessage; }
    // Up to 49 characters of the text where parsing failed.
    const QString &ErrorContext() const { return m_errorContext; }

    // Records in use (record 0 included) and allocated.
    int RecordCount() const { return m_count; }
    quint32 RecordCapacity() const { return m_capacity; }

    // Releases text and table.
    void Free();

private:
    struct Record {
        qint32 nameOffset = 0;
        qint32 firstChild = 0;
        qint32 nextSibling = 0;
        qint32 parent = 0;
        qint32 contentOffset = 0; // after '>', or at the '/' of "/>"
    };

    bool Decode(const QByteArray &bytes);
    bool Parse();
    bool Fail(const char *message, qsizetype position);
    int AddRecord(int parent, qsizetype nameOffset);
    bool IsValid(int element) const { return element > 0 && element < m_count; }
    qsizetype NameEnd(qsizetype offset) const;

    // Reads attribute values and element text up to stop; returns the end of
    // the decoded result. The position is left at stop or at the end.
    qsizetype ReadText(qsizetype &position, char16_t stop);
    void SkipBlanks(qsizetype &position) const;

    // Decoded file followed by one zero character, parsed in place.
    QString m_text;
    char16_t *m_chars = nullptr;
    std::vector<Record> m_records;
    int m_count = 0;
    quint32 m_capacity = 0;
    QString m_errorMessage;
    QString m_errorContext;
    // When false (always), blanks after a space are dropped from text and
    // attribute values.
    bool m_keepBlanks = false;
};
