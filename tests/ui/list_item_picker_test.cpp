// The pop-up picker, opened for real and clicked while it waits for the user.
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/list_item_picker.h"

namespace ostrivane::ui {
namespace {

// Opens a picker with three entries and clicks line with button once it is shown.
int PickWithClick(int line, Qt::MouseButton button) {
  const std::vector<CPickEntry> entries = {{"\"<Y\":西暦４桁文字", "<Y"}, {"two", "2"}, {"three", "3"}};
  CListItemPicker picker(entries, {.m_ptPointer = QPoint(100, 100)});
  QTimer::singleShot(0, &picker, [&picker, line, button] {
    auto* list = picker.findChild<QListWidget*>("1100");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), CListItemPicker::kBack);
    const QPoint at = list->visualItemRect(list->item(line)).center();
    QTest::mouseClick(list->viewport(), button, {}, at);
    if (picker.isVisible()) picker.reject();  // a broken picker must not hang the test
  });
  return picker.Run();
}

TEST(ListItemPickerTest, LeftClickChoosesBackAndRightClickCancel) {
  EXPECT_EQ(PickWithClick(1, Qt::LeftButton), 0);
  EXPECT_EQ(PickWithClick(3, Qt::LeftButton), 2);
  EXPECT_EQ(PickWithClick(0, Qt::LeftButton), -1) << "もどる";
  EXPECT_EQ(PickWithClick(2, Qt::RightButton), -1);
}

}  // namespace
}  // namespace ostrivane::ui
