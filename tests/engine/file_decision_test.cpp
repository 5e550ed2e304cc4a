/*
 * Checks whether a source file gets copied and what its copy is called. Decide() turns one CCase
 * of the table into options, masks, a source record and an optional destination record, calls
 * DecideFile, and the test compares both the verdict and the number of the rule that settled it.
 * Separate tests cover what the decision rests on: rounding a time difference to seconds, and
 * comparing times across a clock change. The last test follows a name through the date prefix and
 * the upper-case option.
 */
#include "engine/file_decision.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/date_time_clock.h"
#include "platform/local_time.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

constexpr int64_t kSec = 10000000;  // file times count 100 ns
constexpr int64_t kHour = 3600 * kSec;

// 2004-05-06 10:00:00 local time as a file time.
uint64_t Base() { return FileTimeFromUnix(test::LocalUnixTime(2004, 5, 6, 10, 0, 0), 0); }

// One case of the decision table. The defaults give source and destination the same time and size,
// which default options skip in row 14, so a case names only what departs from that. A case that
// forgets its row keeps 0 and fails, because the rules seen here report 3 to 15.
struct CCase {
  const char* what;
  std::function<void(CCopyPrm&)> options;
  int64_t srcOffset = 0;  // source last write, from Base()
  uint64_t srcSize = 10;
  int32_t srcAttr = 1;
  // False makes Decide() pass a null destination; dstOffset and dstSize then have no effect.
  bool hasDst = true;
  int64_t dstOffset = 0;
  uint64_t dstSize = 10;
  EFileVerdict verdict = kVerdictSkip;
  // Rule that has to settle the case. It is checked along with the verdict because rows 11 and 14
  // each occur with a skip as well as with a copy.
  int row = 0;
  const char* name = "a.txt";
  const char* copyMask = "";
  const char* noCopyMask = "";
  int32_t gone = 0;
  bool coarse = true;  // a side keeps coarse times (the cases above the fine ones)
};

// Options for the time comparison. As the table shows, mode 1 overwrites when the source is newer,
// 2 when it is older, 3 when the times differ, and 0 whatever the times are. The lambda captures
// by copy because it outlives this call inside CCase::options.
auto Mode(int mode, bool twoSec = true) {
  return [=](CCopyPrm& p) {
    p.m_nDateMode = mode;
    p.m_bTwoSec = twoSec ? 1 : 0;
  };
}
auto NoOptions() {
  return [](CCopyPrm&) {};
}

// Returns a value, so GoogleTest allows only EXPECT_ here and not ASSERT_: a mask that fails to
// parse is reported, but the decision is still made.
CFileDecision Decide(const CCase& c) {
  CCopyPrm prm;
  c.options(prm);
  CItemMasks masks;
  EXPECT_EQ(masks.m_mskCopy.Parse(c.copyMask), 0);
  EXPECT_EQ(masks.m_mskNoCopy.Parse(c.noCopyMask), 0);
  COneFile file;
  file.m_strName = c.name;
  file.m_bGone = c.gone;
  // The signed offset is added modulo 2^64, so -kSec on the unsigned base gives the time one
  // second earlier.
  file.m_info.m_ftWrite = Base() + c.srcOffset;
  file.m_info.m_nSize = c.srcSize;
  file.m_info.m_nAttr = c.srcAttr;
  CFileInfo dst;
  dst.m_ftWrite = Base() + c.dstOffset;
  dst.m_nSize = c.dstSize;
  dst.m_nAttr = 1;
  const CDecisionRules rules{.prm = prm, .masks = masks, .coarseTimes = c.coarse};
  // The folder is sub, which is what lets the mask sub/a.txt hit the default name.
  return DecideFile(rules, "sub", file, c.hasDst ? &dst : nullptr);
}

TEST(FileDecisionTest, EveryRowOfTheTable) {
  // The same wall-clock time as Base(), so offset 0 lies exactly on either date limit and is
  // skipped by both. Half a second later still counts as old: the limit works in whole seconds.
  const CDateTime at10 = CDateTime::FromParts(2004, 5, 6, 10, 0, 0);
  const auto skipOld = [at10](CCopyPrm& p) {
    p.m_bSkipOld = 1;
    p.m_dtOld = at10;
  };
  const auto skipNew = [at10](CCopyPrm& p) {
    p.m_bSkipNew = 1;
    p.m_dtNew = at10;
  };
  // Both size limits are inclusive: 100 bytes are skipped as small and 101 copied, 1000 are
  // skipped as large and 999 copied.
  const auto small = [](CCopyPrm& p) {
    p.m_bSkipSmall = 1;
    p.m_nSmallSize = 100;
  };
  const auto large = [](CCopyPrm& p) {
    p.m_bSkipLarge = 1;
    p.m_nLargeSize = 1000;
  };
  // The skip goes by attribute bits: 5 & 4 is 4, so that file is skipped, while 3 & 4 is 0 and the
  // file is copied.
  const auto hidden = [](CCopyPrm& p) { p.m_nCopySkipAttr = 4; };
  // Catches a size cut to 32 bits: 4 GiB + 50 would shrink to 50, which is small under the limit
  // of 100 and not large under the limit of 1000.
  const uint64_t k4G = uint64_t{1} << 32;
  // clang-format off
  const CCase cases[] = {
      {.what = "gone", .options = NoOptions(), .hasDst = false, .row = 3, .gone = 1},
      {.what = "not-to-copy mask", .options = NoOptions(), .hasDst = false, .row = 4, .name = "a.tmp", .noCopyMask = "*.tmp"},
      {.what = "not-to-copy mask with its folder", .options = NoOptions(), .hasDst = false, .row = 4, .noCopyMask = "sub/a.txt"},
      {.what = "not named by the files to copy", .options = NoOptions(), .hasDst = false, .row = 5, .copyMask = "*.doc"},
      {.what = "named by the files to copy", .options = NoOptions(), .hasDst = false, .verdict = kVerdictCopyNew, .row = 11, .copyMask = "*.doc *.txt"},
      {.what = "old: at the limit", .options = skipOld, .hasDst = false, .row = 6},
      {.what = "old: same second", .options = skipOld, .srcOffset = kSec / 2, .hasDst = false, .row = 6},
      {.what = "old: before", .options = skipOld, .srcOffset = -kSec, .hasDst = false, .row = 6},
      {.what = "old: a second after", .options = skipOld, .srcOffset = kSec, .hasDst = false, .verdict = kVerdictCopyNew, .row = 11},
      {.what = "new: at the limit", .options = skipNew, .hasDst = false, .row = 7},
      {.what = "new: after", .options = skipNew, .srcOffset = kHour, .hasDst = false, .row = 7},
      {.what = "new: a second before", .options = skipNew, .srcOffset = -kSec, .hasDst = false, .verdict = kVerdictCopyNew, .row = 11},
      {.what = "small: at the limit", .options = small, .srcSize = 100, .hasDst = false, .row = 8},
      {.what = "small: empty", .options = small, .srcSize = 0, .hasDst = false, .row = 8},
      {.what = "small: one more", .options = small, .srcSize = 101, .hasDst = false, .verdict = kVerdictCopyNew, .row = 11},
      {.what = "small: 4 GiB and a little is not small", .options = small, .srcSize = k4G + 50, .hasDst = false, .verdict = kVerdictCopyNew, .row = 11},
      {.what = "large: at the limit", .options = large, .srcSize = 1000, .hasDst = false, .row = 9},
      {.what = "large: 4 GiB and a little", .options = large, .srcSize = k4G + 50, .hasDst = false, .row = 9},
      {.what = "large: one less", .options = large, .srcSize = 999, .hasDst = false, .verdict = kVerdictCopyNew, .row = 11},
      {.what = "hidden skipped", .options = hidden, .srcAttr = 5, .hasDst = false, .row = 10},
      {.what = "read-only not skipped by hidden", .options = hidden, .srcAttr = 3, .hasDst = false, .verdict = kVerdictCopyNew, .row = 11},
      {.what = "only existing: new file", .options = [](CCopyPrm& p) { p.m_bOnlyExist = 1; }, .hasDst = false, .row = 11},
      {.what = "only existing: existing newer", .options = [](CCopyPrm& p) { p.m_bOnlyExist = 1; }, .srcOffset = kHour, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "only new: existing newer", .options = [](CCopyPrm& p) { p.m_bOnlyNotExist = 1; }, .srcOffset = kHour, .row = 12},
      {.what = "only new: new file", .options = [](CCopyPrm& p) { p.m_bOnlyNotExist = 1; }, .hasDst = false, .verdict = kVerdictCopyNew, .row = 11},
      {.what = "size differs, same time, mode 1", .options = [](CCopyPrm& p) { p.m_bSizeDiff = 1; }, .srcSize = 11, .verdict = kVerdictOverwrite, .row = 13},
      {.what = "size differs, older, mode 1", .options = [](CCopyPrm& p) { p.m_bSizeDiff = 1; }, .srcOffset = -kHour, .srcSize = 11, .verdict = kVerdictOverwrite, .row = 13},
      {.what = "size differs but not asked", .options = NoOptions(), .srcSize = 11, .row = 14},
      {.what = "same size, size rule on", .options = [](CCopyPrm& p) { p.m_bSizeDiff = 1; }, .row = 14},
      {.what = "mode 1 newer", .options = Mode(1), .srcOffset = kHour, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "mode 1 older", .options = Mode(1), .srcOffset = -kHour, .row = 14},
      {.what = "mode 1 equal", .options = Mode(1), .row = 14},
      {.what = "mode 2 older", .options = Mode(2), .srcOffset = -kHour, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "mode 2 newer", .options = Mode(2), .srcOffset = kHour, .row = 14},
      {.what = "mode 3 older", .options = Mode(3), .srcOffset = -kHour, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "mode 3 newer", .options = Mode(3), .srcOffset = kHour, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "mode 3 equal", .options = Mode(3), .row = 14},
      {.what = "mode 0 equal", .options = Mode(0), .verdict = kVerdictOverwrite, .row = 15},
      {.what = "mode 0 older", .options = Mode(0), .srcOffset = -kHour, .verdict = kVerdictOverwrite, .row = 15},
      // The two-second rule.
      {.what = "two seconds: +1 s", .options = Mode(1), .srcOffset = kSec, .row = 14},
      {.what = "two seconds: +2 s", .options = Mode(1), .srcOffset = 2 * kSec, .row = 14},
      {.what = "two seconds: +3 s", .options = Mode(1), .srcOffset = 3 * kSec, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "two seconds: -2 s", .options = Mode(2), .srcOffset = -2 * kSec, .row = 14},
      {.what = "two seconds: -3 s", .options = Mode(2), .srcOffset = -3 * kSec, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "two seconds: +2.4 s", .options = Mode(1), .srcOffset = 24 * kSec / 10, .row = 14},
      {.what = "two seconds: +2.5 s rounds to 3", .options = Mode(1), .srcOffset = 25 * kSec / 10, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "two seconds: -2.5 s rounds to -3", .options = Mode(2), .srcOffset = -25 * kSec / 10, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "exact: +1 s", .options = Mode(1, false), .srcOffset = kSec, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "exact: +0.5 s rounds to 1", .options = Mode(1, false), .srcOffset = kSec / 2, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "exact: +0.4999999 s rounds to 0", .options = Mode(1, false), .srcOffset = kSec / 2 - 1, .row = 14},
      {.what = "exact: -0.5 s rounds to -1", .options = Mode(2, false), .srcOffset = -kSec / 2, .verdict = kVerdictOverwrite, .row = 14},
      {.what = "exact: -0.4 s rounds to 0", .options = Mode(2, false), .srcOffset = -4 * kSec / 10, .row = 14},
      {.what = "exact: -1 s, mode 1", .options = Mode(1, false), .srcOffset = -kSec, .row = 14},
      // Where both sides keep fine times, a copy has its source's time exactly: the
      // two-second rule would only hide files rewritten right after their copy.
      {.what = "fine: rewritten 1.5 s later, other size", .options = Mode(1), .srcOffset = 15 * kSec / 10, .srcSize = 12, .verdict = kVerdictOverwrite, .row = 14, .coarse = false},
      {.what = "fine: +1 s", .options = Mode(1), .srcOffset = kSec, .verdict = kVerdictOverwrite, .row = 14, .coarse = false},
      {.what = "fine: -2 s, mode 2", .options = Mode(2), .srcOffset = -2 * kSec, .verdict = kVerdictOverwrite, .row = 14, .coarse = false},
      {.what = "fine: -2 s, mode 1", .options = Mode(1), .srcOffset = -2 * kSec, .row = 14, .coarse = false},
      {.what = "fine: +0.4 s still rounds to the same second", .options = Mode(1), .srcOffset = 4 * kSec / 10, .row = 14, .coarse = false},
      {.what = "fine: equal, other size", .options = Mode(3), .srcSize = 12, .row = 14, .coarse = false},
      {.what = "fine, size rule on: +1 s, same size", .options = [](CCopyPrm& p) { p.m_bSizeDiff = 1; }, .srcOffset = kSec, .verdict = kVerdictOverwrite, .row = 14, .coarse = false},
      {.what = "coarse: rewritten 1.5 s later, other size", .options = Mode(1), .srcOffset = 15 * kSec / 10, .srcSize = 12, .row = 14},
      {.what = "coarse: equal, other size", .options = Mode(3), .srcSize = 12, .row = 14},
      {.what = "coarse, rule off: +1 s", .options = Mode(1, false), .srcOffset = kSec, .verdict = kVerdictOverwrite, .row = 14},
  };
  // clang-format on
  for (const CCase& c : cases) {
    const CFileDecision got = Decide(c);
    EXPECT_EQ(got.verdict, c.verdict) << c.what;
    EXPECT_EQ(got.row, c.row) << c.what;
  }
}

TEST(FileDecisionTest, WriteTimeDifferenceRoundsHalvesAwayFromZero) {
  // The result is first minus second, in signed whole seconds. Both orders are tried because the
  // inputs are unsigned: subtracting the later time from the earlier one wraps around unless the
  // sign is handled.
  const uint64_t t = Base();
  EXPECT_EQ(WriteTimeDifference(t, t), 0);
  // Half a second is 5000000 units and gives 1, or -1 the other way round; one unit less, 4999999,
  // gives 0 in both directions.
  EXPECT_EQ(WriteTimeDifference(t + kSec / 2, t), 1);
  EXPECT_EQ(WriteTimeDifference(t, t + kSec / 2), -1);
  EXPECT_EQ(WriteTimeDifference(t + kSec / 2 - 1, t), 0);
  EXPECT_EQ(WriteTimeDifference(t, t + kSec / 2 - 1), 0);
  EXPECT_EQ(WriteTimeDifference(t + 15 * kSec / 10, t), 2);
  EXPECT_EQ(WriteTimeDifference(t, t + 15 * kSec / 10), -2);
  EXPECT_EQ(WriteTimeDifference(t + 100 * kHour, t), 360000);
}

// The comparison rests on UTC file times: when the clocks go back, a file written in the
// repeated hour is newer than one written before the change although its local time
// reads earlier.
TEST(FileDecisionTest, DaylightSavingChangeNeverMakesNewerLookOlder) {
  // Must be in force before the first LocalDateTime call, or the hours checked below would be
  // those of the machine's own zone.
  test::CScopedEnv tz("TZ", "Europe/Berlin");
  // 2021-10-31: 02:30 CEST is 00:30 UTC; 02:10 CET is 01:10 UTC.
  const uint64_t beforeChange = FileTimeFromUnix(1635640200, 0);
  // 2400 s after beforeChange: 40 minutes really pass while the wall clock goes back by 20, from
  // 02:30 to 02:10.
  const uint64_t afterChange = FileTimeFromUnix(1635642600, 0);
  // Proves the premise first. Without the zone's data both orders would agree and the comparisons
  // below would show nothing, hence ASSERT_.
  ASSERT_EQ(CFileInfo::LocalDateTime(beforeChange).GetHour(), 2);
  ASSERT_EQ(CFileInfo::LocalDateTime(afterChange).GetHour(), 2);
  ASSERT_LT(CFileInfo::LocalDateTime(afterChange).GetMinute(),
            CFileInfo::LocalDateTime(beforeChange).GetMinute());

  EXPECT_EQ(CompareWriteTimes(afterChange, beforeChange, true), 1);
  CCopyPrm prm;  // newer only
  CItemMasks masks;
  COneFile file;
  file.m_strName = "a.txt";
  // Going by local time, this source would look 20 minutes older than the destination and be
  // skipped; by UTC it is newer and overwrites.
  file.m_info.m_ftWrite = afterChange;
  CFileInfo dst;
  dst.m_ftWrite = beforeChange;
  const CDecisionRules rules{.prm = prm, .masks = masks, .coarseTimes = true};
  EXPECT_EQ(DecideFile(rules, "", file, &dst).verdict, kVerdictOverwrite);
  file.m_info.m_ftWrite = beforeChange;
  dst.m_ftWrite = afterChange;
  EXPECT_EQ(DecideFile(rules, "", file, &dst).verdict, kVerdictSkip);
}

TEST(FileDecisionTest, DestinationNames) {
  // One options object is changed step by step, so each expectation depends on the assignments
  // above it.
  const CDateTime run = CDateTime::FromParts(2004, 5, 6, 9, 5, 7);
  CCopyPrm prm;
  EXPECT_EQ(DatedName(prm, run, "a.txt"), "a.txt");
  // Year, month and day are on by default and the time parts off, which gives 20040506.
  prm.m_bNameDate = 1;
  EXPECT_EQ(DatedName(prm, run, "a.txt"), "20040506_a.txt");
  prm.m_bNameY = prm.m_bNameM = prm.m_bNameD = 0;
  prm.m_bNameH = prm.m_bNameMin = 1;
  EXPECT_EQ(DatedName(prm, run, "Report.doc"), "0905_Report.doc");
  // Month and day are still off, so the parts are 2004, 09, 05 and 07.
  prm.m_bNameY = prm.m_bNameS = 1;
  EXPECT_EQ(DatedName(prm, run, "Report.doc"), "2004090507_Report.doc");

  // DatedName ignores the upper-case option and StoredName applies it, so the prefix goes on first
  // and the whole name is changed afterwards.
  prm.m_bUpper = 1;
  EXPECT_EQ(DatedName(prm, run, "Report.doc"), "2004090507_Report.doc");
  EXPECT_EQ(StoredName(prm, DatedName(prm, run, "Report.doc")), "2004090507_REPORT.DOC");
  prm.m_bNameDate = 0;
  EXPECT_EQ(StoredName(prm, "äpfel ｶﾅ.txt"), "äPFEL ｶﾅ.TXT");  // only a-z change
  prm.m_bUpper = 0;
  EXPECT_EQ(StoredName(prm, "Report.doc"), "Report.doc");

  // The pattern holds just the chosen parts in strftime notation; the underscore seen in the names
  // above is not in it.
  EXPECT_EQ(DatePattern({.year = 1, .month = 1, .day = 1}), "%Y%m%d");
  EXPECT_EQ(DatePattern({.hour = 1, .minute = 1, .second = 1}), "%H%M%S");
}

}  // namespace
}  // namespace ostrivane
