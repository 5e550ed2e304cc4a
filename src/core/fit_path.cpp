#include "core/fit_path.h"

#include "core/compact_path.h"

namespace ostrivane {

std::string FitPathToControl(std::string_view path, const ITextMeasure& measure,
                             int controlWidth, int dots) {
  const int available = controlWidth - 2 * kFitPathMargin;
  std::string fitted(path);
  if (measure.TextWidth(fitted) < available) return fitted;
  // Each try starts again from the whole path: a shorter budget can pick other folders.
  for (int n = static_cast<int>(path.size()) - 1; n >= 1; --n) {
    fitted = CompactPath(path, n, dots);
    if (measure.TextWidth(fitted) < available) break;
  }
  return fitted;
}

}  // namespace ostrivane
