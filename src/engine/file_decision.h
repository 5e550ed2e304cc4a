#pragma once
// The copy decision for one source file, as a pure function of the item's options, its
// masks and the two files' records, so that every rule of the table can be tried
// without a tree on disk; and the texts that name a copied file at the destination.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "engine/folder.h"
#include "engine/item_masks.h"
#include "settings/copy_prm.h"

namespace ostrivane {

enum EFileVerdict : int32_t {
  kVerdictSkip = 0,
  kVerdictCopyNew = 1,    // the destination has no such file
  kVerdictOverwrite = 2,  // the destination file is to be replaced, once the user agrees
};

// What the table decided and the row that decided it: 3 to 12 and 14 for a skip, 11
// for a new file, and for an overwrite the row that led there (13 sizes, 14 dates, 15
// every file when dates are not compared).
struct CFileDecision {
  EFileVerdict verdict = kVerdictSkip;
  int row = 0;

  bool operator==(const CFileDecision&) const = default;
};

// What the decision knows of the item.
struct CDecisionRules {
  const CCopyPrm& prm;
  const CItemMasks& masks;
  // A side of the item keeps last-write times in steps of a second or more (FAT); only
  // then does the two-second tolerance of the options apply, since elsewhere a copy
  // keeps its source's time exactly and a file rewritten a moment after it was copied
  // must not pass for the copy.
  bool coarseTimes = false;
};

// Decides rows 3 to 15 for file, found in the source folder rel. dst: the destination
// file of the same destination name, or null when the destination has none.
CFileDecision DecideFile(const CDecisionRules& rules, std::string_view rel, const COneFile& file,
                         const CFileInfo* dst);

// The difference of two last-write file times (100 ns units) in whole seconds,
// source minus destination, rounded to the nearest second with halves away from zero.
int64_t WriteTimeDifference(uint64_t srcWrite, uint64_t dstWrite);

// -1 when the source is older, 1 when newer, 0 when both count as the same time; with
// twoSec, differences of up to 2 seconds either way count as the same.
int CompareWriteTimes(uint64_t srcWrite, uint64_t dstWrite, bool twoSec);

// The parts of a date-time that a pattern holds, as the item's switches store them.
struct CDatePatternParts {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
};

// The date-time pattern made of "%Y", "%m", "%d", "%H", "%M" and "%S" for the parts that
// are on, in this order.
std::string DatePattern(const CDatePatternParts& parts);

// The destination name of a source file name: with dated names, the run's start time
// in the item's pattern and "_" in front of it.
std::string DatedName(const CCopyPrm& prm, const CDateTime& runStart, std::string_view name);

// The name under which a file of that destination name is stored and looked up at the
// destination: upper-cased (ASCII letters only) with upper-case names on.
std::string StoredName(const CCopyPrm& prm, std::string destinationName);

}  // namespace ostrivane
