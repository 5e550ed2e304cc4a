#include "tolvane/expansion.h"

#include <climits>
#include <vector>

#include "core/text.h"
#include "platform/date_time_clock.h"

namespace ostrivane::tolvane {

std::string CExpansion::Expand(const std::string& text, std::string& missingKey) const {
  std::string trimmed = Trim(text);
  StripTrailingBackslash(trimmed);
  missingKey.clear();
  if (m_callback == nullptr) return trimmed;
  // Both buffers are zeroed and the program is told one byte less than they hold, so
  // they end with a NUL whatever it writes.
  std::vector<char> output(PATH_MAX + 1, '\0');
  std::vector<char> missing(PATH_MAX + 1, '\0');
  m_callback(trimmed.c_str(), output.data(), PATH_MAX, missing.data(), PATH_MAX);
  missingKey = missing.data();
  return output.data();
}

std::string Dated(const std::string& text, IClock& clock) {
  if (text.empty()) return text;
  return DateTimeNow(clock).Format(text.c_str());
}

}  // namespace ostrivane::tolvane
