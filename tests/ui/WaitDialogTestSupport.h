#pragma once

// Shared by the dialog tests: acting on a modal dialog once it is up
// (exec() blocks the test until the dialog ends), albums in temporary
// folders, and screenshots of the dialogs as artefacts.

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <source_location>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/CopyFolder.h"
#include "ui/lumbric/CPaintManager.h"

namespace dialogs_test {

inline QApplication *EnsureApplication()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "pagora_dialogs_test";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// First base of fixtures with widget members: the application exists
// before they are built.
struct WithApplication {
    WithApplication() { EnsureApplication(); }
};

// What WhenModal returns; keep it while the dialog may come. A dialog that
// never came fails the test that waited: at the timeout when the test is
// inside exec() (the modal dialog in the way is closed so the test goes
// on), else when the handle goes, at the latest when the test ends. A
// dialog the action left open (an accept that did not take) fails it at the
// timeout too, and is closed, rather than holding the test in exec() for
// ever. Its timer goes with it, so nothing of one test fires in a later one.
class [[nodiscard]] ModalAction {
public:
    // poll runs the action when its dialog is up and returns that dialog.
    ModalAction(std::function<QWidget *()> poll, int timeoutMs, std::source_location where)
        : m_where(where)
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, poll = std::move(poll), timeoutMs] {
            if (m_state == State::Ran) {
                if (!m_acted || !m_acted->isVisible()) {
                    m_timer.stop();
                } else if (m_clock.elapsed() > timeoutMs) {
                    m_timer.stop();
                    ADD_FAILURE_AT(m_where.file_name(), static_cast<int>(m_where.line()))
                        << "the dialog stayed open after the action";
                    m_acted->close();
                }
                return;
            }
            if (QWidget *acted = poll()) {
                m_acted = acted;
                m_state = State::Ran;
                m_clock.restart();
                return;
            }
            if (m_clock.elapsed() > timeoutMs) {
                m_timer.stop();
                m_state = State::TimedOut;
                Fail();
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            }
        });
        m_timer.start(20);
    }
    ModalAction(const ModalAction &) = delete;
    ModalAction &operator=(const ModalAction &) = delete;
    ~ModalAction()
    {
        m_timer.stop();
        if (m_state == State::Waiting)
            Fail();
    }

    bool Ran() const { return m_state == State::Ran; }

private:
    enum class State { Waiting, Ran, TimedOut };
    void Fail() const
    {
        ADD_FAILURE_AT(m_where.file_name(), static_cast<int>(m_where.line()))
            << "no modal dialog of the expected kind appeared";
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    State m_state = State::Waiting;
    QPointer<QWidget> m_acted;
    std::source_location m_where;
};

// Runs action on the first visible modal dialog of type T that is not
// `except`, polling from the event loop; see ModalAction for what happens
// when none comes within timeoutMs.
template <typename T>
ModalAction WhenModal(std::function<void(T *)> action, int timeoutMs = 20000,
                                       QWidget *except = nullptr,
                                       std::source_location where = std::source_location::current())
{
    QPointer<QWidget> skip(except);
    auto poll = [action = std::move(action), skip]() -> QWidget * {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || dialog == skip || !dialog->isVisible())
            return nullptr;
        action(dialog);
        return dialog;
    };
    return ModalAction(std::move(poll), timeoutMs, where);
}

// Shows a top-level widget and waits until it is on the screen.
inline void ShowAndWait(QWidget *widget)
{
    widget->show();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QApplication::processEvents();
}

// Saves a screenshot of widget under the build's artifacts folder.
inline QString SaveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(PAGORA_BIN_DIR "/../artifacts");
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name);
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    return path;
}

// Album fixtures are copied as every test copies them.
using ::CopyAlbum;

// Loads the skin module of this build into the image store (once), so
// skinned buttons look as they do in the program.
inline bool LoadSkinModule()
{
    static void *module = dlopen(PAGORA_BIN_DIR "/libombrel.so", RTLD_NOW | RTLD_LOCAL);
    return module && thePaintManager.GetImage(QStringLiteral("button_normal.png"));
}

} // namespace dialogs_test
