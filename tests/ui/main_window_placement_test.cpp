// The window's placement: kept at closing, applied after the view's first set-up, and
// the limit below which the window does not shrink.
#include <QTest>

#include "ui/copy_list_view.h"
#include "ui/main_window_fixture.h"
#include "ui/placement.h"

namespace ostrivane::ui {
namespace {

using test::MainWindowFixture;

class Placement : public MainWindowFixture {
 protected:
  // Writes [Window] Placement before the program starts.
  void StorePlacement(const char* text) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_home)));
    CAppSettings settings(m_home);
    settings.Load();
    ASSERT_TRUE(settings.WriteString("Window", "Placement", text));
  }
};

// The rectangles are wider than the full form needs and lie inside the offscreen
// platform's 800 by 600 screen, so neither the sizing limit nor the bring-back moves them.
TEST_F(Placement, StoredRectangleIsAppliedAndTheShowCommandIgnored) {
  // Stored while maximised (flags 2, show command 3): the window comes back normal at
  // its normal rectangle.
  StorePlacement("2 , 3 , -1 , -1 , -1 , -1 , 5 , 70 , 795 , 670");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Window().isMaximized());
  EXPECT_FALSE(Window().isMinimized());
  EXPECT_EQ(Window().geometry(), QRect(5, 70, 790, 600));
}

TEST_F(Placement, StartedIconicTheWindowIsMinimisedWithTheStoredRestoreRectangle) {
  StorePlacement("0 , 1 , -1 , -1 , -1 , -1 , 5 , 70 , 795 , 670");
  ASSERT_TRUE(Start({"-I"}));
  EXPECT_TRUE(Window().isMinimized());
  EXPECT_EQ(Window().geometry(), QRect(5, 70, 790, 600));
  Window().showNormal();
  EXPECT_EQ(Window().geometry(), QRect(5, 70, 790, 600));
}

TEST_F(Placement, WithoutAStoredPlacementTheWindowKeepsItsOwnSize) {
  StorePlacement("0 , 1 , -1 , -1 , -1 , -1 , 60 , 70 , 760");  // nine numbers: none
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Window().isVisible());
  EXPECT_NE(Window().geometry(), QRect(5, 70, 790, 600));
  EXPECT_GE(Window().width(), Window().minimumSizeHint().width());
}

TEST_F(Placement, AMaximisedWindowIsKeptWithItsNormalRectangleAndTheRestoreFlag) {
  ASSERT_TRUE(Start());
  Window().setGeometry(5, 40, 790, 560);
  Settle();
  Window().showMaximized();
  Settle();
  const CWindowPlacement placement = CapturePlacement(Window());
  EXPECT_EQ(placement.m_nFlags, kRestoreToMaximized);
  EXPECT_EQ(placement.m_nShowCmd, kShowMaximized);
  EXPECT_EQ(NormalRect(placement), QRect(5, 40, 790, 560));

  Window().showNormal();
  Settle();
  const CWindowPlacement normal = CapturePlacement(Window());
  EXPECT_EQ(normal.m_nFlags, 0u);
  EXPECT_EQ(normal.m_nShowCmd, kShowNormal);
}

TEST_F(Placement, ARectangleOffEveryScreenIsBroughtBack) {
  StorePlacement("0 , 1 , -1 , -1 , -1 , -1 , 90000 , 90000 , 90700 , 90600");
  ASSERT_TRUE(Start());
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.intersects(Window().geometry())) << Window().x() << "," << Window().y();
}

TEST_F(Placement, TheWindowDoesNotShrinkBelowTheWholeForm) {
  ASSERT_TRUE(Start());
  Window().resize(10, 10);
  Settle();
  const QSize form = Window().View().FormMinimumSize();
  EXPECT_GE(Window().View().width(), form.width());
  EXPECT_GE(Window().View().height(), form.height());
}

// The window keeps the view no smaller than its form; leaving the full form, that limit
// must drop before the window shrinks, or the window stays as high as the full form.
TEST_F(Placement, TheWindowShrinksBackWithTheCompactForm) {
  ASSERT_TRUE(Start());
  const int compact = Window().height();
  Window().View().SetCompact(false);
  Settle();
  EXPECT_GT(Window().height(), compact);
  Window().View().SetCompact(true);
  Settle();
  EXPECT_EQ(Window().height(), compact);
}

}  // namespace
}  // namespace ostrivane::ui
