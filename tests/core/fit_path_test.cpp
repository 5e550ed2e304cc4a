#include "core/fit_path.h"

#include <gtest/gtest.h>

namespace ostrivane {
namespace {

// Every byte 7 pixels wide.
class CFixedWidthMeasure : public ITextMeasure {
 public:
  int TextWidth(std::string_view text) const override {
    return static_cast<int>(text.size()) * 7;
  }
};

TEST(FitPathToControl, ShortensUntilTheTextIsNarrowerThanTheControl) {
  const CFixedWidthMeasure measure;
  const char* kHome = "/home/user/Documents/projects/report-2024.txt";  // 45 bytes, 315 px
  // The control's width less 2 pixels on each side must exceed the text's width.
  struct Case { int width; const char* fitted; } cases[] = {
      {400, kHome},
      {320, kHome},
      {319, "/home/user/Docum.../projects/report-2024.txt"},  // 315 < 315 fails
      {215, "/home/user/.../report-2024.txt"},             // 210 < 211
      {214, "/home/user.../report-2024.txt"},              // 210 < 210 fails
      {10, "..."},                                          // nothing fits: shortest form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitPathToControl(kHome, measure, c.width, 3), c.fitted) << c.width;
  }
}

}  // namespace
}  // namespace ostrivane
