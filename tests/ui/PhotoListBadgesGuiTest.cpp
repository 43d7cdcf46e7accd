// The photo list in the main window, as a user sees and drives it: each
// photo placed in the album carries a badge with the number of panels that
// show it, following edits, undo and redo; several photos chosen with the
// mouse go with one Delete once confirmed, as one step; and the list with
// the keyboard focus frames its current entry.

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>

#include "page/CAlbumHistory.h"
#include "tests/ui/AlbumWindowTestSupport.h"

using namespace mainwin;
using namespace album_window_test;

namespace {

class PhotoListBadgesGuiTest : public AlbumWindowFixture {
protected:
    CImageListBox *Photos() const { return m_window->PhotoList(); }

    QList<int> Uses() const
    {
        QList<int> uses;
        for (const QString &photo : Photos()->GetTexts())
            uses << Photos()->PanelUses(photo);
        return uses;
    }

    // Whether entry index of list shows the badge colour where its badge
    // goes, as drawn on the screen.
    static bool ShowsBadge(CImageListBox *list, int index)
    {
        const QImage shown = list->viewport()->grab().toImage();
        const QRect item = list->ItemRect(index);
        const QRect thumb = item.adjusted(CImageListBox::kInsetLeft, CImageListBox::kInsetTop,
                                          -CImageListBox::kInsetRight, -CImageListBox::kInsetBottom);
        const QRect badge = CImageListBox::BadgeRect(thumb);
        const QColor seen = shown.pixelColor(badge.left() + 3, badge.center().y());
        const QColor badgeColour = QColor::fromRgba(CImageListBox::kBadgeColour);
        return std::abs(seen.red() - badgeColour.red()) < 24 && std::abs(seen.green() - badgeColour.green()) < 24
               && std::abs(seen.blue() - badgeColour.blue()) < 24;
    }

    // Pixels of the focus frame's colour along the top edge of an entry.
    static int FramePixels(CImageListBox *list, int index)
    {
        const QImage shown = list->viewport()->grab().toImage();
        const QRect item = list->ItemRect(index);
        const QRgb frame = CImageListBox::kFocusFrameColour;
        int count = 0;
        for (int x = item.left() + 1; x < item.right() - 1; ++x) {
            if (shown.pixel(x, item.top() + 1) == frame)
                ++count;
        }
        return count;
    }

    QString UndoText()
    {
        Settle();
        return m_window->MenuAction(ID_EDIT_UNDO)->text();
    }
};

TEST_F(PhotoListBadgesGuiTest, BadgesCountThePanelsShowingEachPhotoThroughEditsUndoAndRedo)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Uses(), (QList<int>{2, 1, 0, 0}));
    EXPECT_TRUE(ShowsBadge(Photos(), 0));
    EXPECT_TRUE(ShowsBadge(Photos(), 1));
    EXPECT_FALSE(ShowsBadge(Photos(), 2));
    EXPECT_FALSE(ShowsBadge(Photos(), 3));
    controls_test::SaveArtifact(Photos()->grab().toImage(), QStringLiteral("photo_list_badges.png"));
    // Pointing at a photo says what its badge counts.
    const auto hoverTip = [this](int index) {
        QWidget *viewport = Photos()->viewport();
        const QPoint at = Photos()->ItemRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hoverTip(0), QStringLiteral("On 2 panels of the album"));
    EXPECT_EQ(hoverTip(1), QStringLiteral("On 1 panel of the album"));
    EXPECT_EVENTUALLY_EQ(hoverTip(3), QString());

    // The third photo onto the second page's free panel.
    ASSERT_EQ(m_window->PageList()->GetCurSel(), 1);
    DropPhoto(2, 1);
    EXPECT_EQ(Uses(), (QList<int>{2, 1, 1, 0}));
    EXPECT_TRUE(ShowsBadge(Photos(), 2));

    // Undo and redo with their keys.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Uses(), (QList<int>{2, 1, 0, 0}));
    EXPECT_FALSE(ShowsBadge(Photos(), 2));
    QTest::keyClick(m_window.get(), Qt::Key_Y, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Uses(), (QList<int>{2, 1, 1, 0}));

    // The first page goes, and with it a use of the first photo and the
    // only one of the second.
    m_window->PageList()->SetCurSel(0);
    Settle();
    m_window->OnCommand(ID_DELETE_PAGE);
    Settle();
    EXPECT_EQ(Uses(), (QList<int>{1, 0, 1, 0}));
    EXPECT_FALSE(ShowsBadge(Photos(), 1));
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(Uses(), (QList<int>{2, 1, 1, 0}));
    EXPECT_TRUE(ShowsBadge(Photos(), 1));
}

TEST_F(PhotoListBadgesGuiTest, PhotosChosenWithTheMouseGoWithOneDeleteOnceConfirmed)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    const QStringList all = Photos()->GetTexts();
    QWidget *viewport = Photos()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, Photos()->ItemRect(2).center());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, Photos()->ItemRect(3).center());
    Settle();
    ASSERT_EQ(Photos()->SelectedPhotos(), all.mid(2, 2));
    ASSERT_TRUE(Photos()->hasFocus());
    const QString stepsBefore = UndoText();

    // The Delete key asks first; No keeps both.
    m_prompt.answers = {PromptAnswer::No};
    QTest::keyClick(Photos(), Qt::Key_Delete);
    Settle();
    EXPECT_EQ(m_prompt.Texts(), QStringList{QStringLiteral("Confirm to remove the 2 selected photos?")});
    EXPECT_EQ(Photos()->GetTexts(), all);
    EXPECT_EQ(UndoText(), stepsBefore);

    // Yes: both go, their files kept for undo, in one step.
    m_prompt.messages.clear();
    QTest::keyClick(Photos(), Qt::Key_Delete);
    Settle();
    EXPECT_EQ(m_prompt.messages.size(), 1);
    EXPECT_EQ(Photos()->GetTexts(), all.mid(0, 2));
    EXPECT_FALSE(QFileInfo::exists(all[2]));
    EXPECT_FALSE(QFileInfo::exists(all[3]));
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Delete Photo"));
    m_window->OnCommand(ID_EDIT_UNDO);
    Settle();
    EXPECT_EQ(Photos()->GetTexts(), all);
    EXPECT_TRUE(QFileInfo::exists(all[2]));
    EXPECT_EQ(UndoText(), stepsBefore);

    // A single photo goes without a question, as before.
    m_prompt.messages.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, Photos()->ItemRect(3).center());
    QTest::keyClick(Photos(), Qt::Key_Delete);
    Settle();
    EXPECT_TRUE(m_prompt.messages.isEmpty());
    EXPECT_EQ(Photos()->GetTexts(), all.mid(0, 3));
}

TEST_F(PhotoListBadgesGuiTest, TheListWithTheFocusFramesItsCurrentEntry)
{
    MakeAlbum();
    if (HasFatalFailure())
        return;
    CImageListBox *pages = m_window->PageList();
    QTest::mouseClick(Photos()->viewport(), Qt::LeftButton, Qt::NoModifier, Photos()->ItemRect(1).center());
    ASSERT_EVENTUALLY_TRUE(Photos()->hasFocus());
    Settle();
    EXPECT_GT(FramePixels(Photos(), 1), 20);
    EXPECT_EQ(FramePixels(Photos(), 0), 0);
    EXPECT_EQ(FramePixels(pages, pages->GetCurSel()), 0);

    // The keys move the frame with the current entry.
    QTest::keyClick(Photos(), Qt::Key_Down);
    Settle();
    EXPECT_EQ(FramePixels(Photos(), 1), 0);
    EXPECT_GT(FramePixels(Photos(), 2), 20);
    controls_test::SaveArtifact(m_window->grab().toImage(), QStringLiteral("photo_list_focus_frame.png"));

    // The page list takes the focus: the frame goes with it.
    QTest::mouseClick(pages->viewport(), Qt::LeftButton, Qt::NoModifier, pages->ItemRect(0).center());
    ASSERT_EVENTUALLY_TRUE(pages->hasFocus());
    Settle();
    EXPECT_EQ(FramePixels(Photos(), 2), 0);
    EXPECT_GT(FramePixels(pages, 0), 20);
    EXPECT_EQ(FramePixels(pages, 1), 0);
}

} // namespace
