/*
 * Turns each prompt request into a modal message box and its outcome back into a PromptAnswer. The
 * constructor registers the object as the program's prompt. Show moves a call from a worker thread
 * to the application's thread, has MakeBox build the box, runs it and translates the pressed
 * button, through AnswerOf unless it was the extra "Locate..." button.
 */
#include "ui/main/CMessageBoxPrompt.h"

#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "app/base/ThreadHandOff.h"

CMessageBoxPrompt::CMessageBoxPrompt()
{
    handoff::Prepare();
    SetUserPrompt(this);
}

CMessageBoxPrompt::~CMessageBoxPrompt()
{
    // Unregisters only itself: a prompt installed after this one stays in place when this one
    // goes.
    if (&UserPrompt() == this)
        SetUserPrompt(nullptr);
}

QMessageBox *CMessageBoxPrompt::MakeBox(const QString &text, const QString &caption,
                                        PromptButtons buttons, PromptIcon icon)
{
    // These values already describe a plain Ok box, where closing the box also counts as Ok. The
    // cases below change only what differs: YesNo closed with Escape gives No, YesNoCancel gives
    // Cancel.
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
    switch (buttons) {
    case PromptButtons::Ok:
        break;
    case PromptButtons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        escapeButton = QMessageBox::Cancel;
        break;
    case PromptButtons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::Yes;
        escapeButton = QMessageBox::No;
        break;
    case PromptButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        defaultButton = QMessageBox::Yes;
        escapeButton = QMessageBox::Cancel;
        break;
    case PromptButtons::LocateOk:
        break; // "Locate..." is added below
    }
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case PromptIcon::None: break;
    case PromptIcon::Information: boxIcon = QMessageBox::Information; break;
    case PromptIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case PromptIcon::Error: boxIcon = QMessageBox::Critical; break;
    case PromptIcon::Question: boxIcon = QMessageBox::Question; break;
    }

    auto *box = new QMessageBox(boxIcon, caption, text, standard, QApplication::activeWindow());
    // Texts are shown as they stand, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton);
    // The escape button must be among the box's standard buttons, so each case above that changes
    // it also adds it.
    box->setEscapeButton(escapeButton);
    if (buttons == PromptButtons::LocateOk) {
        QPushButton *locate = box->addButton(kLocateButtonText, QMessageBox::ActionRole);
        locate->setObjectName(QStringLiteral("locate"));
        locate->setAccessibleName(kLocateButtonText);
    }
    return box;
}

PromptAnswer CMessageBoxPrompt::AnswerOf(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    default: return PromptAnswer::Ok;
    }
}

PromptAnswer CMessageBoxPrompt::Show(const QString &text, const QString &caption,
                                     PromptButtons buttons, PromptIcon icon)
{
    // A worker thread (a publish, say) may report too; its box is shown by
    // the user-interface thread while the worker waits for the answer.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The lambda writes to this local by reference, which works because the call blocks until
        // the box is answered. The nested Show runs on the application's thread and so passes the
        // test above. Cancel stands unless an answer is written.
        PromptAnswer answer = PromptAnswer::Cancel;
        handoff::RunBlocking([&] { answer = Show(text, caption, buttons, icon); });
        return answer;
    }
    std::unique_ptr<QMessageBox> box(MakeBox(text, caption, buttons, icon));
    const int pressed = box->exec();
    // "Locate..." is not a standard button, so the value from exec() cannot identify it; its
    // ActionRole does, as no other button here has that role.
    if (QAbstractButton *clicked = box->clickedButton();
        clicked && box->buttonRole(clicked) == QMessageBox::ActionRole)
        return PromptAnswer::Locate;
    // A box closed by its title-bar button answers with its escape button.
    return AnswerOf(pressed);
}
