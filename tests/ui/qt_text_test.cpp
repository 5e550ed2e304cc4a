/*
 * Checks that UTF-8 text put through ToQt into a QLineEdit comes back from FromQt with the same
 * bytes.
 */
#include "ui/qt_text.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace ostrivane::ui {
namespace {

TEST(QtText, JapaneseNamesSurviveTheRoundTripThroughAWidget) {
  const std::string name = "バックアップ先/週次 ＭＳ ゴシック";
  QLineEdit edit;
  edit.setText(ToQt(name));
  EXPECT_EQ(FromQt(edit.text()), name);
  EXPECT_EQ(edit.text().size(), 18);  // characters, not UTF-8 bytes
}

}  // namespace
}  // namespace ostrivane::ui
