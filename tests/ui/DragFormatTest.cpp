// Drag payloads name objects of this process by token; anything else must
// resolve to nothing, so a drop from another running copy, a stale drag or
// a forged block can never reach an object.

#include <memory>

#include <QCoreApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include "tests/ui/CanvasTestSupport.h"
#include "ui/lists/DragFormats.h"

using dragformat::ObjectKind;

namespace {

// Checks that a drag payload, made of a process id and a token, leads back to an object only while
// its CDragToken exists. A token is entered in CDragObjectTable for the lifetime of that object,
// and a lookup has to match process, token, kind, length and format. This variable only lends its
// address; its value plays no part.
int someObject = 0;

// Stores the bytes under this one format only. The caller owns the returned object.
QMimeData *DataWith(const QString &format, const QByteArray &payload)
{
    auto *data = new QMimeData;
    data->setData(format, payload);
    return data;
}

} // namespace

TEST(DragFormatTest, PayloadsResolveOnlyToLiveObjectsOfThisProcessAndKind)
{
    editing_test::EnsureApplication();
    CDragToken live(&someObject, ObjectKind::PhotoPanel);
    quint64 deadToken = 0;
    {
        // Same object and kind as the live token, so only the end of this one can make its number
        // fail.
        CDragToken gone(&someObject, ObjectKind::PhotoPanel);
        deadToken = gone.Token();
    }
    const qint64 pid = QCoreApplication::applicationPid();
    struct Case {
        const char *what;
        QByteArray payload;
        ObjectKind kind;
        bool resolves;
    };
    // The first row resolves and the others each spoil one thing. The length has to be exact: one
    // extra byte is refused although the rest is valid.
    const Case cases[] = {
        {"own live token", dragformat::MakePayload(pid, live.Token()), ObjectKind::PhotoPanel, true},
        {"another process", dragformat::MakePayload(pid + 1, live.Token()), ObjectKind::PhotoPanel, false},
        {"token no longer alive", dragformat::MakePayload(pid, deadToken), ObjectKind::PhotoPanel, false},
        {"other kind of object", dragformat::MakePayload(pid, live.Token()), ObjectKind::ListBox, false},
        {"4-byte address block", QByteArray("\x10\x20\x30\x40", 4), ObjectKind::PhotoPanel, false},
        {"one byte too long", dragformat::MakePayload(pid, live.Token()) + '\0', ObjectKind::PhotoPanel,
         false},
        {"zero token", dragformat::MakePayload(pid, 0), ObjectKind::PhotoPanel, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QMimeData> data(DataWith(dragformat::kSwapImage, c.payload));
        EXPECT_EQ(CDragObjectTable::ResolveData(data.get(), dragformat::kSwapImage, c.kind) != nullptr,
                  c.resolves);
        // The payload only counts under the format it was asked for.
        EXPECT_EQ(CDragObjectTable::ResolveData(data.get(), dragformat::kDropObject, c.kind), nullptr);
    }
}

TEST(DragFormatTest, TokensAreDistinctAndForgottenWithTheirObject)
{
    editing_test::EnsureApplication();
    int a = 0, b = 0;
    // Held by pointer so it can be destroyed in mid-test while the second token stays registered.
    auto first = std::make_unique<CDragToken>(&a, ObjectKind::ListBox);
    CDragToken second(&b, ObjectKind::ListBox);
    EXPECT_NE(first->Token(), second.Token());
    EXPECT_EQ(CDragObjectTable::Resolve(first->Token(), ObjectKind::ListBox), &a);
    EXPECT_EQ(CDragObjectTable::Resolve(second.Token(), ObjectKind::ListBox), &b);
    const quint64 token = first->Token();
    first.reset();
    EXPECT_EQ(CDragObjectTable::Resolve(token, ObjectKind::ListBox), nullptr);
    // Removing one entry must leave the others usable.
    EXPECT_EQ(CDragObjectTable::Resolve(second.Token(), ObjectKind::ListBox), &b);
}
