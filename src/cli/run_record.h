#pragma once
// What the terminal host of ostrivane-cli keeps of a run as it goes, for what is told
// at its end: the lines the run noted, the confirmations the options answered no and
// the messages it showed.
#include <cstdint>
#include <string>
#include <vector>

namespace ostrivane::cli {

struct CRunRecord {
  std::vector<std::string> failures;        // each failure's line, in order
  std::vector<std::string> skippedEntries;  // each entry the scan passed over
  int32_t overwritesDeclined = 0;  // overwrites and deletions the options answered no
  int32_t deletesDeclined = 0;
  std::vector<std::string> messages;  // the texts of the messages and questions shown
};

// The failure lines printed as they come; the rest are only counted there.
inline constexpr size_t kFailuresShown = 20;

}  // namespace ostrivane::cli
