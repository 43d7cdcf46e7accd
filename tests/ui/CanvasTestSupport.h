#pragma once

// Shared by the photo list, page list, canvas and layout menu tests: a small
// layout configuration, an open project in a temporary folder, photo files,
// and a window holding the two lists and the canvas as the main window
// arranges them.

#include <memory>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/CApplicationConfig.h"
#include "app/CInPlaceXmlReader.h"
#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplate.h"
#include "app/CLayoutTemplates.h"
#include "app/base/CRecordingPrompt.h"
#include "page/CBitmapHolder.h"
#include "page/CImageCache.h"
#include "page/CPageItem.h"
#include "page/CPageRenderer.h"
#include "page/CPhotoPanel.h"
#include "ui/canvas/CImageViewWnd.h"
#include "ui/lists/CImageListBox.h"
#include "ui/lists/CPageListBox.h"
#include "ui/lists/DragFormats.h"
#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"
#include "ui/menus/CLayoutMenu.h"

namespace editing_test {

inline QApplication *EnsureApplication()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "pagora_editing_test";
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}

// First base of fixtures with widget members: the application exists
// before they are built.
struct WithApplication {
    WithApplication() { EnsureApplication(); }
};

// Two templates of three layouts each. Layout 13 ("Three") has a tall panel
// on the left half and two stacked on the right half; on a page without
// frame and margin its panels are exactly those halves and quarters. Layout
// 21 ("Apart") has two tall panels with an empty band between them.
inline const char kTwoTemplates[] = R"(<ApplicationConfig>
  <LayoutTemplates>
    <LayoutTemplate name="Singles">
      <Layout name="Full" id="11">
        <Panel left="0" top="0" width="1" height="1"/>
      </Layout>
      <Layout name="Rows" id="12">
        <Panel left="0" top="0" width="1" height="0.5"/>
        <Panel left="0" top="0.5" width="1" height="0.5"/>
      </Layout>
      <Layout name="Three" id="13">
        <Panel left="0" top="0" width="0.5" height="1"/>
        <Panel left="0.5" top="0" width="0.5" height="0.5"/>
        <Panel left="0.5" top="0.5" width="0.5" height="0.5"/>
      </Layout>
    </LayoutTemplate>
    <LayoutTemplate name="Doubles">
      <Layout name="Apart" id="21">
        <Panel left="0" top="0" width="0.4" height="1"/>
        <Panel left="0.6" top="0" width="0.4" height="1"/>
      </Layout>
      <Layout name="Inset" id="22">
        <Panel left="0.25" top="0.25" width="0.5" height="0.5" LM="1"/>
      </Layout>
      <Layout name="Band" id="23">
        <Panel left="0" top="0.25" width="1" height="0.5"/>
      </Layout>
    </LayoutTemplate>
  </LayoutTemplates>
</ApplicationConfig>)";

// Loads a configuration from text into the process's configuration; frees
// it (and the layout menu built from it) when destroyed.
class ScopedConfig {
public:
    explicit ScopedConfig(const char *text = kTwoTemplates)
    {
        DestroyLayoutMenu();
        FreeApplicationConfig();
        CInPlaceXmlReader reader;
        ok = reader.LoadBytes(QByteArray(text)) && BuildApplicationConfig(reader, ApplicationConfig());
    }
    ~ScopedConfig()
    {
        DestroyLayoutMenu();
        FreeApplicationConfig();
    }
    ScopedConfig(const ScopedConfig &) = delete;
    ScopedConfig &operator=(const ScopedConfig &) = delete;

    // The layout with an id, or none.
    static CLayout *Layout(quint32 id)
    {
        const CLayoutTemplates *templates = ApplicationConfig().LayoutTemplates();
        return templates ? templates->FindLayoutById(id) : nullptr;
    }

    bool ok = false;
};

// A photo file of a size in one colour (with a darker left half, so crops
// can be told apart); format from the extension.
inline QString MakePhoto(const QString &folder, const QString &name, QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(colour).darker(200));
    painter.end();
    const QString path = QDir(folder).absoluteFilePath(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

// An open project in a temporary folder: 800 x 1000 pages without frame or
// margin, so panel rectangles are plain fractions of the canvas.
struct TestProject {
    TestProject()
    {
        ok = dir.isValid() && project.Create(dir.path(), QStringLiteral("Album"));
        project.SetPageWidth(800);
        project.SetPageHeight(1000);
        project.SetFrameSize(0);
        project.SetPanelMargin(0);
        project.SetBackgroundColor(0xFFFFFFFF);
    }
    QString Folder() const { return dir.path(); }

    QTemporaryDir dir;
    CKestrineProject project;
    bool ok = false;
};

// The main window's three editing widgets side by side: page list, a
// 400 x 500 canvas (an 800 x 1000 page at half size), photo list.
struct EditingWindow {
    explicit EditingWindow(CKestrineProject &project)
    {
        window.resize(820, 560);
        pages = new CPageListBox(&window);
        pages->setGeometry(0, 0, 190, 540);
        canvas = new CImageViewWnd(&window);
        canvas->setGeometry(200, 20, 400, 500);
        canvas->SetBkColor(0xFFF9F9F9);
        canvas->SetBkColor2(0xFFEDEDED);
        photos = new CImageListBox(&window);
        photos->setGeometry(620, 0, 190, 540);
        pages->SetProject(&project);
        photos->SetProject(&project);
        pages->SetCanvas(canvas);
    }
    ~EditingWindow()
    {
        // Pages go before the canvas and the image cache they use.
        pages->RemoveAllPages(false);
        CImageCache::Instance().Clear();
        CPageRenderer::CanvasCache().Release();
    }

    CPageItem *Page() const { return pages->GetSelectedPage(); }
    CPhotoPanel *Panel(int index) const { return Page() ? Page()->Layout().PanelAt(index) : nullptr; }
    // Drops photo list entry index at a canvas point, as a drag would.
    bool DropPhoto(int index, QPoint point)
    {
        photos->SetCurSel(index);
        std::unique_ptr<QMimeData> data(photos->CreateDragData());
        return canvas->DropAt(data.get(), point);
    }

    QWidget window;
    CPageListBox *pages = nullptr;
    CImageViewWnd *canvas = nullptr;
    CImageListBox *photos = nullptr;
};

// Saves an image as a test artefact under the build folder; its path.
inline QString SaveArtifact(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral(PAGORA_BIN_DIR "/../artifacts");
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

} // namespace editing_test
