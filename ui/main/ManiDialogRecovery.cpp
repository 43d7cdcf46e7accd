// The main window's recovery copies: the keeper that writes them while the
// project has unsaved changes, the question when a project with a newer
// copy is opened, and ending the window on a signal as a normal exit does.

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include "app/CKestrineProject.h"
#include "app/CRecoveryCopy.h"
#include "app/base/IUserPrompt.h"
#include "publish/files/PathHelpers.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/CRecoveryKeeper.h"

namespace {

// How often EndSession looks again while work or a box stands in the way.
constexpr int kEndSessionRetryMs = 50;

} // namespace

void CManiDialog::StartRecovery()
{
    if (!m_project)
        return;
    // Never while a project is being opened on the worker (the lists and
    // the project are changing then) nor once the exit has saved.
    m_recovery = new CRecoveryKeeper(*m_project, *m_photoList, m_pageList->Pages(),
                                     [this] { return !m_busy.load() && !m_exiting; });
}

void CManiDialog::OfferRecovery(const QString &path)
{
    m_recoveredContent.clear();
    m_recoveredFrom.clear();
    // The open project's own copy is this window's: opening it again saves
    // it first, which removes the copy.
    if (m_project->IsOpen()
        && QFileInfo(m_project->ProjectFile()).canonicalFilePath()
               == QFileInfo(path).canonicalFilePath())
        return;

    CRecoveryCopy copy(path);
    const QString name = GetFileTitleOf(QFileInfo(path).absoluteFilePath());
    switch (copy.Examine()) {
    case CRecoveryCopy::State::None:
        return;
    case CRecoveryCopy::State::Stale:
        // Saved after the copy was written: the copy has nothing to add.
        copy.Remove();
        return;
    case CRecoveryCopy::State::Damaged:
        ShowMessage(QStringLiteral("The recovery copy of %1 is damaged and was not used.\n%2")
                        .arg(name, copy.ErrorString()),
                    PromptButtons::Ok, PromptIcon::Warning);
        copy.Remove();
        return;
    case CRecoveryCopy::State::Newer:
        break;
    }
    const QString when = QLocale().toString(copy.Time(), QLocale::ShortFormat);
    const PromptAnswer answer =
        ShowMessage(QStringLiteral("Recover the unsaved changes of %1 from %2?").arg(name, when),
                    PromptButtons::YesNo, PromptIcon::Question);
    if (answer == PromptAnswer::Yes) {
        // Kept on disk until the recovered state is saved or written anew.
        m_recoveredContent = copy.Content();
        m_recoveredFrom = copy.Path();
    } else {
        copy.Remove();
    }
}

void CManiDialog::EndSession()
{
    // A project being opened finishes first; its wait cannot be cut short.
    if (m_busy.load()) {
        QTimer::singleShot(kEndSessionRetryMs, this, &CManiDialog::EndSession);
        return;
    }
    // A box or dialog over the window is answered as its Escape key does,
    // and the window ends once their loops are left (the code after a box
    // may open another, which is answered in turn).
    bool answered = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible() || !widget->isModal())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->escapeButton()) {
            box->escapeButton()->click();
            answered = true;
        } else if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->reject();
            answered = true;
        }
    }
    if (answered) {
        QTimer::singleShot(kEndSessionRetryMs, this, &CManiDialog::EndSession);
        return;
    }
    done(QDialog::Accepted);
}
