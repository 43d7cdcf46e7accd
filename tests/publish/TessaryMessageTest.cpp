// libtessary.so's one message reaches the program's message-box interface
// through the function the program exports for it.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/base/CRecordingPrompt.h"
#include "tessary/Tessary.h"
#include "tessary/TessaryHost.h"

namespace {

// A folder named index.html blocks the page, while main.swf can still be written beside it.
TEST(TessaryMessage, FailedPageIsShownWithTheLibrarysCaption)
{
    // RTLD_DEFAULT searches the global symbols, so the function is found only if the executable
    // exports it dynamically; being linked in is not enough.
    ASSERT_NE(dlsym(RTLD_DEFAULT, kTessaryMessageSymbol), nullptr)
        << "the executable does not export the message function";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("index.html"))); // cannot be written

    void *library = dlopen(TESSARY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto work = reinterpret_cast<TessaryWorkFunction>(dlsym(library, "work"));
    ASSERT_NE(work, nullptr);

    // The prompt is not handed to work, so it must exist before the call that raises the message.
    CRecordingPrompt prompt;
    const QByteArray movie = QFile::encodeName(dir.filePath(QStringLiteral("main.swf")));
    // The result is 0 although the page failed: the message is what tells of the failure.
    EXPECT_EQ(work(movie.constData(), 800, 600, 0xC0C0C0), 0);
    dlclose(library);

    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("main.swf"))));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("Fail to build HTML!\nError Id = -4"));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Tessary.dll"));
    EXPECT_EQ(prompt.messages[0].buttons, PromptButtons::Ok);
}

} // namespace
