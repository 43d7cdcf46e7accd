// The photo list under a real X server: a real mouse drag moves an entry
// onto another, as the list's drop rule says.

#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/Wait.h"
#include "tests/ui/CanvasTestSupport.h"

using namespace editing_test;

TEST(ImageListGuiTest, ARealMouseDragMovesTheFirstPhotoOntoTheThird)
{
    EnsureApplication();
    QTemporaryDir dir;
    QWidget window;
    window.resize(200, 600);
    auto *list = new CImageListBox(&window);
    list->setGeometry(0, 0, 190, 590);
    QStringList photos;
    for (int i = 0; i < 4; ++i) {
        photos.append(MakePhoto(dir.path(), QStringLiteral("%1.png").arg(i), QSize(80, 60), qRgb(60 * i, 90, 120)));
        ASSERT_EQ(list->AddItem(photos.last()), i);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QWidget *viewport = list->viewport();
    list->verticalScrollBar()->setValue(0);
    const QPoint from = list->ItemRect(0).center();
    const QPoint onto = list->ItemRect(2).center();
    bool released = false;
    QTimer::singleShot(200, viewport, [&] {
        QTest::mouseMove(viewport, onto - QPoint(0, 6));
        QTest::mouseMove(viewport, onto);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onto);
        released = true;
    });
    QTimer::singleShot(5000, viewport, [&] { QTest::keyClick(viewport, Qt::Key_Escape); });
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(0, 30));
    EXPECT_EVENTUALLY_TRUE(released);
    // The drop ends once the drag loop has returned.
    EXPECT_EVENTUALLY_EQ(list->GetTexts(), (QStringList{photos[1], photos[2], photos[0], photos[3]}));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_FALSE(list->IsPressed());
}
