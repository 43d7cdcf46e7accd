#pragma once

// A main window with a small album made as a user makes it, for the tests
// of the album's files and of the photo list: four photos, two pages of
// two panels, the first photo placed on both pages and the second once.
// The user's settings and state folders point into the test's temporary
// folder, so the recent albums and recovery copies of a test are its own.

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppStartup.h"
#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/FloatRect.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "tests/support/Wait.h"
#include "tests/ui/ControlsTestSupport.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/main/CManiDialog.h"
#include "ui/main/MainCommandIds.h"
#include "ui/menus/CLayoutMenu.h"

namespace album_window_test {

class AlbumWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        controls_test::EnsureApplication();
        ASSERT_TRUE(m_temp.isValid());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            m_savedEnvironment.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, QFile::encodeName(m_temp.path() + QLatin1Char('/') + QLatin1String(name)));
        }
        ASSERT_TRUE(mainwin_test::LoadTestConfiguration());
        controls_test::LoadSkin();
    }
    void TearDown() override
    {
        m_window.reset();
        Project().Close();
        ShutdownApplication();
        for (const SavedVariable &saved : m_savedEnvironment) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

    static void Settle() { ASSERT_TRUE(test_wait::RunQueuedWork()); }
    static CKestrineProject &Project() { return CKestrineProject::Instance(); }
    QString TempPath(const QString &relative) const { return m_temp.path() + QLatin1Char('/') + relative; }

    // A new window over the process's project, as a new run of the program
    // opens it: the window before (if any) is closed, which saves its
    // album, and the album is closed with it.
    CManiDialog &ShowWindow()
    {
        m_window.reset();
        Project().Close();
        m_window = std::make_unique<CManiDialog>(&Project());
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        EXPECT_EVENTUALLY_TRUE(m_window->IsPlaced());
        Settle();
        return *m_window;
    }

    static int MenuIdOfLayout(quint32 layoutId)
    {
        if (!CLayoutMenu::Instance())
            return 0;
        for (int id = CLayoutMenu::kFirstCommandId; id <= mainwin::kLastLayoutCommand; ++id) {
            const CLayout *layout = LayoutFromMenuId(id);
            if (layout && layout->Id() == layoutId)
                return id;
        }
        return 0;
    }

    // The album "name" in the temporary folder, saved: four photos, two
    // pages of two panels; photo 0 on both pages, photo 1 on the first.
    void MakeAlbum(const QString &name = QStringLiteral("Trip"))
    {
        CManiDialog &window = ShowWindow();
        window.FileChoosers().newProject = [this, name](QWidget *, CKestrineProject &project) {
            return project.Create(m_temp.path() + QLatin1Char('/'), name);
        };
        window.OnCommand(mainwin::ID_FILE_NEW);
        Settle();
        ASSERT_TRUE(Project().IsOpen());
        const QRgb colours[] = {0xFF30C030, 0xFFC03030, 0xFF3030C0, 0xFFC0C030};
        QStringList sources;
        for (int i = 0; i < 4; ++i) {
            sources << mainwin_test::WriteTestPhoto(TempPath(QStringLiteral("camera/photo%1.png").arg(i)),
                                                    i % 2 ? QSize(300, 200) : QSize(200, 300), colours[i]);
        }
        window.FileChoosers().photoFiles = [sources](QWidget *, const QString &) { return sources; };
        window.OnCommand(mainwin::ID_ADD_PHOTO);
        ASSERT_EVENTUALLY_TRUE(!window.IsImporting());
        ASSERT_EQ(window.PhotoList()->GetCount(), 4);

        const int twoPanels = MenuIdOfLayout(401);
        ASSERT_NE(twoPanels, 0) << "layout 401 is a two-panel layout of the shipped templates";
        window.OnCommand(twoPanels);
        window.OnCommand(twoPanels);
        Settle();
        ASSERT_EQ(window.PageList()->GetCount(), 2);
        window.PageList()->SetCurSel(0);
        Settle();
        DropPhoto(0, 0);
        DropPhoto(1, 1);
        window.PageList()->SetCurSel(1);
        Settle();
        DropPhoto(0, 0);
        ASSERT_TRUE(window.SaveProject(false));
        Settle();
    }

    QPoint PanelCentre(int panel) const
    {
        CPageItem *page = m_window->CurrentPage();
        CImageViewWnd *canvas = m_window->Canvas();
        const FloatRect r = page->Layout().PanelAt(panel)->PanelRect(
            page->FrameSize(), page->PannelMargin(), canvas->width(), canvas->height());
        return QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2));
    }

    // Photo photo of the list dropped on panel panel of the current page.
    void DropPhoto(int photo, int panel)
    {
        m_window->PhotoList()->SetCurSel(photo);
        std::unique_ptr<QMimeData> data(m_window->PhotoList()->CreateDragData());
        ASSERT_TRUE(m_window->Canvas()->DropAt(data.get(), PanelCentre(panel)));
        Settle();
    }

    struct SavedVariable {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<SavedVariable> m_savedEnvironment;
    CRecordingPrompt m_prompt;
    QTemporaryDir m_temp;
    std::unique_ptr<CManiDialog> m_window;
};

} // namespace album_window_test
