// The window's message boxes: title, text and exactly the buttons asked
// for, the answers, and a message from a worker thread shown by the
// user-interface thread.

#include <bit>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/ui/ControlsTestSupport.h"
#include "ui/main/CMessageBoxPrompt.h"

namespace {

using controls_test::EnsureApplication;

// Checks the message-box prompt from three sides: the box it builds, the answer that belongs to a
// pressed button, and the whole way through ShowMessage. The tests of the whole way construct a
// CMessageBoxPrompt first, so that there is a prompt in force. A modal box holds up its caller, so
// they also start a repeating timer beforehand; its callback finds the active modal box, reads it
// and clicks a button, and the answer comes back as the result of ShowMessage.
TEST(MainPromptTest, BoxHasTheCaptionTextAndOnlyTheButtonsAskedFor)
{
    EnsureApplication();
    const struct {
        PromptButtons buttons;
        QMessageBox::StandardButtons expected;
        QMessageBox::StandardButton escape;
        QMessageBox::StandardButton defaultButton;
    } cases[] = {
        {PromptButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
        {PromptButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
         QMessageBox::Ok},
        {PromptButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         QMessageBox::Yes},
        {PromptButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel, QMessageBox::Yes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.buttons));
        std::unique_ptr<QMessageBox> box(CMessageBoxPrompt::MakeBox(
            QStringLiteral("Confirm to remove all photos?"), QStringLiteral("Pagora"), c.buttons,
            PromptIcon::None));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Pagora"));
        EXPECT_EQ(box->text(), QStringLiteral("Confirm to remove all photos?"));
        EXPECT_EQ(box->standardButtons(), c.expected);
        // Each standard button is a single bit, so the number of set bits is the number of buttons
        // wanted: three for YesNoCancel. The comparison of flags above cannot see a button added
        // with a text of its own, but this count does.
        EXPECT_EQ(box->buttons().size(), std::popcount(unsigned(c.expected.toInt())));
        EXPECT_EQ(box->standardButton(box->escapeButton()), c.escape);
        // Enter takes the default: Yes for a question (recovering a copy, say).
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
    }
    // Markup in a text (a path, say) is shown as it stands.
    std::unique_ptr<QMessageBox> box(CMessageBoxPrompt::MakeBox(
        QStringLiteral("<b>x</b>"), QStringLiteral("Pagora"), PromptButtons::Ok, PromptIcon::None));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

TEST(MainPromptTest, PressedButtonsGiveTheirAnswers)
{
    EXPECT_EQ(CMessageBoxPrompt::AnswerOf(QMessageBox::Yes), PromptAnswer::Yes);
    EXPECT_EQ(CMessageBoxPrompt::AnswerOf(QMessageBox::No), PromptAnswer::No);
    EXPECT_EQ(CMessageBoxPrompt::AnswerOf(QMessageBox::Cancel), PromptAnswer::Cancel);
    EXPECT_EQ(CMessageBoxPrompt::AnswerOf(QMessageBox::Ok), PromptAnswer::Ok);
}

TEST(MainPromptTest, MessageFromAWorkerThreadIsShownByTheInterfaceThread)
{
    QApplication *app = EnsureApplication();
    CMessageBoxPrompt prompt;
    // The rest means something only if the prompt just constructed is the one in force, so the
    // test stops here otherwise.
    ASSERT_EQ(&UserPrompt(), &prompt);

    // The interface thread answers No in the box once it appears.
    QThread *boxThread = nullptr;
    QString seenText;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks that come before the box is up find no modal message box and leave the work to a
        // later tick.
        if (!box)
            return;
        boxThread = box->thread();
        seenText = box->text();
        box->button(QMessageBox::No)->click();
    });
    answer.start();

    std::atomic<bool> finished{false};
    PromptAnswer result = PromptAnswer::Ok;
    std::thread worker([&] {
        result = ShowMessage(QStringLiteral("Confirm to remove all pages?"), PromptButtons::YesNo);
        finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    // The worker stays in ShowMessage until the box is answered, and both the box and the timer
    // need this thread's events. Joining before this loop would leave each thread waiting for the
    // other.
    while (!finished && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    worker.join();

    EXPECT_TRUE(finished);
    // A plain variable written by the worker; it may be read here because the join comes first.
    EXPECT_EQ(result, PromptAnswer::No);
    EXPECT_EQ(boxThread, app->thread());
    EXPECT_EQ(seenText, QStringLiteral("Confirm to remove all pages?"));
}

TEST(MainPromptTest, LocateBoxOffersLocateBesideOkAndTellsWhichWasPressed)
{
    EnsureApplication();
    CMessageBoxPrompt prompt;
    const struct {
        const char *press; // the accessible name of the button pressed
        PromptAnswer expected;
    } cases[] = {
        {"Locate...", PromptAnswer::Locate},
        {"OK", PromptAnswer::Ok},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press);
        QStringList offered;
        QTimer press;
        press.setInterval(20);
        QObject::connect(&press, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so that no further tick acts on a box that is already
            // ending.
            press.stop();
            offered.clear();
            QAbstractButton *target = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                // A button without an accessible name goes by its text less the mnemonic mark:
                // "&OK" becomes "OK".
                const QString name = button->accessibleName().isEmpty() ? button->text().remove(u'&')
                                                                        : button->accessibleName();
                offered.append(name);
                if (name == QLatin1String(c.press))
                    target = button;
            }
            // If the wanted button is not offered, closing the box lets ShowMessage return, and
            // the test fails on its expectations instead of hanging.
            if (target)
                target->click();
            else
                box->close();
        });
        press.start();
        const PromptAnswer answer = ShowMessage(QStringLiteral("3 photos of this album are missing:"),
                                                PromptButtons::LocateOk, PromptIcon::Warning);
        // The order of buttons in a box depends on the platform's style, so the names are compared
        // sorted, "Locate..." before "OK".
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Locate..."), QStringLiteral("OK")}));
        EXPECT_EQ(answer, c.expected);
    }
}

} // namespace
