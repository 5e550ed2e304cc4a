#include "engine/file_decision.h"

#include "core/text.h"

namespace ostrivane {
namespace {

constexpr uint64_t kTicksPerSecond = 10000000;  // file times count 100 ns

CFileDecision Decided(EFileVerdict verdict, int row) { return {verdict, row}; }

// The size thresholds are stored as 32-bit numbers and compared with the full 64-bit
// size, so a file of 4 GiB and more is never mistaken for a small one.
uint64_t Threshold(int32_t stored) { return static_cast<uint32_t>(stored); }

// Rows 3 to 10: whether the file is a candidate at all; the deciding row, or 0.
int FilterRow(const CCopyPrm& prm, const CItemMasks& masks, std::string_view rel, const COneFile& file) {
  const CFileInfo& info = file.m_info;
  if (file.m_bGone) return 3;
  if (masks.MatchNoCopy(rel, file.m_strName, kFileMasks)) return 4;
  if (!masks.MatchCopy(rel, file.m_strName, kFileMasks, 1, kMatchWhole)) return 5;
  if (prm.m_bSkipOld || prm.m_bSkipNew) {
    // The date filters are entered as local date-times and compared to the second.
    const CDateTime written = info.WriteDateTime();
    if (prm.m_bSkipOld && NotLater(written, prm.m_dtOld)) return 6;
    if (prm.m_bSkipNew && NotEarlier(written, prm.m_dtNew)) return 7;
  }
  if (prm.m_bSkipSmall && info.m_nSize <= Threshold(prm.m_nSmallSize)) return 8;
  if (prm.m_bSkipLarge && info.m_nSize >= Threshold(prm.m_nLargeSize)) return 9;
  if (info.m_nAttr & prm.m_nCopySkipAttr) return 10;
  return 0;
}

}  // namespace

CFileDecision DecideFile(const CDecisionRules& rules, std::string_view rel, const COneFile& file,
                         const CFileInfo* dst) {
  const CCopyPrm& prm = rules.prm;
  if (const int row = FilterRow(prm, rules.masks, rel, file)) return Decided(kVerdictSkip, row);
  if (dst == nullptr) return Decided(prm.m_bOnlyExist ? kVerdictSkip : kVerdictCopyNew, 11);
  if (prm.m_bOnlyNotExist) return Decided(kVerdictSkip, 12);
  if (prm.m_bSizeDiff && file.m_info.m_nSize != dst->m_nSize) return Decided(kVerdictOverwrite, 13);
  if (prm.m_nDateMode == 0) return Decided(kVerdictOverwrite, 15);
  const int order = CompareWriteTimes(file.m_info.m_ftWrite, dst->m_ftWrite, prm.m_bTwoSec && rules.coarseTimes);
  const bool keep = order == 0 || (order > 0 && prm.m_nDateMode == 2) || (order < 0 && prm.m_nDateMode == 1);
  return Decided(keep ? kVerdictSkip : kVerdictOverwrite, 14);
}

int64_t WriteTimeDifference(uint64_t srcWrite, uint64_t dstWrite) {
  const auto rounded = [](uint64_t ticks) {
    return static_cast<int64_t>((ticks + kTicksPerSecond / 2) / kTicksPerSecond);
  };
  return srcWrite >= dstWrite ? rounded(srcWrite - dstWrite) : -rounded(dstWrite - srcWrite);
}

int CompareWriteTimes(uint64_t srcWrite, uint64_t dstWrite, bool twoSec) {
  const int64_t seconds = WriteTimeDifference(srcWrite, dstWrite);
  // Some file systems (FAT) keep last-write times in steps of two seconds.
  if (twoSec && seconds >= -2 && seconds <= 2) return 0;
  return seconds < 0 ? -1 : seconds > 0 ? 1 : 0;
}

std::string DatePattern(const CDatePatternParts& parts) {
  std::string pattern;
  if (parts.year) pattern += "%Y";
  if (parts.month) pattern += "%m";
  if (parts.day) pattern += "%d";
  if (parts.hour) pattern += "%H";
  if (parts.minute) pattern += "%M";
  if (parts.second) pattern += "%S";
  return pattern;
}

std::string DatedName(const CCopyPrm& prm, const CDateTime& runStart, std::string_view name) {
  if (!prm.m_bNameDate) return std::string(name);
  const std::string pattern = DatePattern({.year = prm.m_bNameY,
                                           .month = prm.m_bNameM,
                                           .day = prm.m_bNameD,
                                           .hour = prm.m_bNameH,
                                           .minute = prm.m_bNameMin,
                                           .second = prm.m_bNameS});
  std::string dated = runStart.Format(pattern.c_str());
  dated += '_';
  dated.append(name);
  return dated;
}

std::string StoredName(const CCopyPrm& prm, std::string destinationName) {
  if (prm.m_bUpper) MakeUpper(destinationName);
  return destinationName;
}

}  // namespace ostrivane
