/*
 * Turns a live object into a 16-byte drag payload and back again. Registering stores the object's
 * pointer and kind in one table under a random token; the payload carries the process id and that
 * token; a drop reads the token back and looks it up with the kind it expects. The table has no
 * lock, so register, look up and unregister on the same thread.
 */
#include "ui/lists/DragFormats.h"

#include <unordered_map>

#include <QCoreApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

struct LiveObject {
    void *object = nullptr;
    dragformat::ObjectKind kind = dragformat::ObjectKind::ListBox;
};

std::unordered_map<quint64, LiveObject> &Table()
{
    static std::unordered_map<quint64, LiveObject> table;
    return table;
}

} // namespace

namespace dragformat {

QByteArray MakePayload(quint64 token)
{
    return MakePayload(QCoreApplication::applicationPid(), token);
}

QByteArray MakePayload(qint64 processId, quint64 token)
{
    QByteArray payload(kPayloadSize, '\0');
    qToLittleEndian<qint64>(processId, payload.data());
    qToLittleEndian<quint64>(token, payload.data() + 8);
    return payload;
}

quint64 TokenOfPayload(const QByteArray &payload)
{
    if (payload.size() != kPayloadSize)
        return 0;
    // Both reads take fixed offsets, 0 and 8, from the raw bytes, so the size test has to come
    // first.
    const qint64 processId = qFromLittleEndian<qint64>(payload.constData());
    if (processId != QCoreApplication::applicationPid())
        return 0;
    return qFromLittleEndian<quint64>(payload.constData() + 8);
}

} // namespace dragformat

quint64 CDragObjectTable::Register(void *object, dragformat::ObjectKind kind)
{
    auto &table = Table();
    // Random tokens: a stale or forged payload names nothing rather than
    // whatever object happens to sit in its slot now.
    quint64 token = 0;
    do {
        // Zero is skipped because TokenOfPayload returns it for a payload it rejects.
        token = QRandomGenerator::global()->generate64();
    } while (token == 0 || table.count(token));
    table.emplace(token, LiveObject{object, kind});
    return token;
}

void CDragObjectTable::Unregister(quint64 token)
{
    Table().erase(token);
}

void *CDragObjectTable::Resolve(quint64 token, dragformat::ObjectKind kind)
{
    if (token == 0)
        return nullptr;
    const auto &table = Table();
    const auto it = table.find(token);
    if (it == table.end() || it->second.kind != kind)
        return nullptr;
    // The pointer is untyped; the kind test is what lets the caller cast it back to the type that
    // was registered.
    return it->second.object;
}

void *CDragObjectTable::ResolveData(const QMimeData *data, const QString &format,
                                    dragformat::ObjectKind kind)
{
    if (!data || !data->hasFormat(format))
        return nullptr;
    return Resolve(dragformat::TokenOfPayload(data->data(format)), kind);
}
