// The apply-to-all question: the tab details count only when tab settings are applied.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/list_apply_dialog.h"

namespace ostrivane::ui {
namespace {

// Clicks a radio or check box on its indicator (the widget may be wider than its text).
void ClickBox(QWidget* box) {
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

TEST(ListApplyDialogTest, TabDetailsFollowTheChoiceAndTheChoiceComesBack) {
  CListApplyDialog dialog({.m_part = EApplyPart::kBoth, .m_bCurrentTabOnly = true});
  dialog.show();
  auto* details = dialog.findChild<QGroupBox*>("1221");
  auto* fileNote = dialog.findChild<QLabel*>("1218");
  auto* tabNote = dialog.findChild<QLabel*>("1219");
  ASSERT_TRUE(details && fileNote && tabNote);
  EXPECT_TRUE(dialog.findChild<QRadioButton*>("1217")->isChecked());
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("1213")->isChecked());
  EXPECT_TRUE(details->isEnabled());

  ClickBox(dialog.findChild<QRadioButton*>("1215"));
  EXPECT_FALSE(details->isEnabled());
  EXPECT_TRUE(fileNote->isEnabled());
  EXPECT_FALSE(tabNote->isEnabled());
  EXPECT_EQ(dialog.Choice().m_part, EApplyPart::kFileSelection);

  ClickBox(dialog.findChild<QRadioButton*>("1216"));
  EXPECT_TRUE(details->isEnabled());
  EXPECT_FALSE(fileNote->isEnabled());
  EXPECT_TRUE(tabNote->isEnabled());
  ClickBox(dialog.findChild<QCheckBox*>("1213"));
  const CApplyChoice choice = dialog.Choice();
  EXPECT_EQ(choice.m_part, EApplyPart::kTabSettings);
  EXPECT_FALSE(choice.m_bCurrentTabOnly);
}

}  // namespace
}  // namespace ostrivane::ui
