#pragma once
// How a setting becomes a name or a folder: the program's substitution tokens through
// the expansion it lends the plug-in, and the date-time codes ("%Y", "%m", "%d", "%H",
// "%M", "%S") with the local time of the moment the name is used.
#include <string>

#include "core/plugin_abi.h"
#include "platform/clock.h"

namespace ostrivane::tolvane {

class CExpansion {
 public:
  void SetCallback(BK_ChangeStrFunc callback) { m_callback = callback; }
  BK_ChangeStrFunc Callback() const { return m_callback; }

  // Trims text, drops one trailing "/", and hands it to the program's expansion. The
  // name of a "<{key}" token whose key is not defined goes into missingKey (empty when
  // all were found). Without an expansion from the program the trimmed text stays.
  std::string Expand(const std::string& text, std::string& missingKey) const;

 private:
  BK_ChangeStrFunc m_callback = nullptr;
};

// text with its date-time codes filled with clock's local time (at most 255 bytes, as
// a file name).
std::string Dated(const std::string& text, IClock& clock);

}  // namespace ostrivane::tolvane
