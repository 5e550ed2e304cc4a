#pragma once
// Shortening a path until it fits a text control, measured in the control's font.
#include <string>
#include <string_view>

namespace ostrivane {

// Measures texts in one font; the user interface implements it for a control's font.
class ITextMeasure {
 public:
  virtual ~ITextMeasure() = default;
  // Width of text in pixels.
  virtual int TextWidth(std::string_view text) const = 0;
};

// Pixels the text keeps clear of the control's edge on each side.
constexpr int kFitPathMargin = 2;

// path as it is when it fits into a control controlWidth pixels wide (the control's
// outer width: the margin on both sides is taken off here); else CompactPath with the
// smallest loss of bytes that fits, or its shortest form when nothing fits.
std::string FitPathToControl(std::string_view path, const ITextMeasure& measure,
                             int controlWidth, int dots);

}  // namespace ostrivane
