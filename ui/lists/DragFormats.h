#pragma once

// The drag formats the photo list, the page list and the page canvas
// exchange, and their payloads.
//
// Each format is a MIME format string named after the clipboard format it
// stands for. A payload never carries an address: it carries this process's
// id and a token that the receiver looks up in CDragObjectTable, the table
// of objects of this process that may currently be dragged. A payload from
// another process (a second running Pagora), of the wrong size, or whose
// token is no longer alive resolves to nothing and the drop is refused.
//
// User-interface thread only.

#include <QByteArray>
#include <QString>

class QMimeData;

namespace dragformat {

// Offered by the photo list on every drag of an entry; accepted by the page
// canvas, which puts the source list's selected photo into a panel.
inline const QString kDropObject = QStringLiteral("Kestrine_DropObjectFormat");
// Offered and accepted by the photo list: moves the dragged entry.
inline const QString kSwapItemIndex = QStringLiteral("Kestrine_SwapItemIndexClipboardFormat");
// Offered and accepted by the page list: moves the dragged page.
inline const QString kSwapItemIndexForPageList =
    QStringLiteral("Kestrine_SwapItemIndexClipboardFormat_ForPageListbox");
// Offered and accepted by the page canvas: swaps the photos of two panels.
inline const QString kSwapImage = QStringLiteral("SwapImageFormat");

// What a token stands for; a token only resolves for the kind it was
// registered with.
enum class ObjectKind { ListBox, PhotoPanel };

// The payload: process id (8 bytes) and token (8 bytes), little-endian.
inline constexpr int kPayloadSize = 16;

QByteArray MakePayload(quint64 token);
QByteArray MakePayload(qint64 processId, quint64 token);
// The token of a payload made by this process; 0 for anything else.
quint64 TokenOfPayload(const QByteArray &payload);

} // namespace dragformat

// Process-wide table of the live objects a drag payload may name.
class CDragObjectTable {
public:
    // A fresh random token for object (not owned), unlike any live one.
    static quint64 Register(void *object, dragformat::ObjectKind kind);
    // The object stops being reachable through token.
    static void Unregister(quint64 token);
    // The object of token, when it is alive and of kind; none otherwise.
    static void *Resolve(quint64 token, dragformat::ObjectKind kind);

    // The object a payload of format in data names; none when the format is
    // missing or the payload is foreign, malformed or stale.
    static void *ResolveData(const QMimeData *data, const QString &format,
                             dragformat::ObjectKind kind);
    template <typename T>
    static T *Resolve(const QMimeData *data, const QString &format, dragformat::ObjectKind kind)
    {
        return static_cast<T *>(ResolveData(data, format, kind));
    }
};

// Keeps one object registered for as long as it lives.
class CDragToken {
public:
    CDragToken(void *object, dragformat::ObjectKind kind)
        : m_token(CDragObjectTable::Register(object, kind))
    {
    }
    ~CDragToken() { CDragObjectTable::Unregister(m_token); }
    CDragToken(const CDragToken &) = delete;
    CDragToken &operator=(const CDragToken &) = delete;

    quint64 Token() const { return m_token; }
    QByteArray Payload() const { return dragformat::MakePayload(m_token); }

private:
    quint64 m_token;
};
