/*
 * Turns archive entries into the text lines of a listing, appended to a string that the caller
 * owns. Add writes one entry and adds its sizes to running sums; Finish turns those sums into the
 * totals, so it has to come last.
 */
#include "unlha/listing.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace ostrivane::unlha {
namespace {

constexpr const char* kRule = "------------ ------------ ------ ------ ---- ------------------- ----\n";

std::string Ratio(uint64_t packed, uint64_t original) {
  // With no original size there is nothing to divide by. Six stars take the width of a normal
  // result: 250 of 1000 gives " 25.0%".
  if (original == 0) return "******";
  char text[16];
  std::snprintf(text, sizeof text, "%5.1f%%", 100.0 * static_cast<double>(packed) / static_cast<double>(original));
  return text;
}

std::string LocalTime(int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local{};
  // Stays as the result when localtime_r returns null, as it does for a time whose year does not
  // fit.
  char text[32] = "(no time)";
  if (localtime_r(&when, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

void CListing::Add(const CArchiveEntry& entry, std::string& out) {
  if (m_nCount++ == 0) out += "    ORIGINAL       PACKED  RATIO METHOD CRC  TIME                NAME\n" + std::string(kRule);
  m_nOriginal += entry.m_nOriginal;
  m_nPacked += entry.m_nPacked;
  const CEntryMeta& meta = entry.m_meta;
  char line[128];
  std::snprintf(line, sizeof line, "%12" PRIu64 " %12" PRIu64 " %s %s %04X %s ", entry.m_nOriginal, entry.m_nPacked,
                Ratio(entry.m_nPacked, entry.m_nOriginal).c_str(), entry.m_strMethod.c_str(), entry.m_nCrc,
                LocalTime(meta.m_writeTime.m_nSec).c_str());
  // The path is joined on outside the fixed buffer, so a long name is not cut.
  out += line + meta.m_strPath;
  if (meta.m_kind == EEntryKind::kFolder) out += "/";
  if (meta.m_kind == EEntryKind::kLink) out += " -> " + meta.m_strLinkTarget;
  out += "\n";
}

void CListing::Finish(std::string& out) const {
  if (m_nCount == 0) {
    out += "no entries\n";
    return;
  }
  char line[128];
  std::snprintf(line, sizeof line, "%12" PRIu64 " %12" PRIu64 " %s %zu entries\n", m_nOriginal, m_nPacked,
                Ratio(m_nPacked, m_nOriginal).c_str(), m_nCount);
  out += kRule;
  out += line;
}

}  // namespace ostrivane::unlha
