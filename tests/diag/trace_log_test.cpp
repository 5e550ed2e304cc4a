/*
 * Drives CxLogFile against a fake clock and a temporary folder, so rotation, stamps and waits are
 * checked without real time passing. Setup gives the base path and the limits. A write then picks
 * its file from the base and the rotation index, starts that file afresh when it is stale or too
 * large, and turns to the E.LOG file if another writer holds the first one past the timeout.
 * Periods and stamps follow local time, so the tests that depend on it pin the time zone first.
 */
#include "diag/trace_log.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str_format.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "support/fake_clock.h"
#include "support/message_recorder.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CMessageRecorder;
using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::time_t Local(int year, int month, int day, int hour, int minute, int second) {
  return test::LocalUnixTime(year, month, day, hour, minute, second);
}

// The clock stands at 2004-06-06 09:00:00 local time (period 335, rotation index 3),
// tick 1000000.
class TraceLogTest : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so m_tz already applies when the start time is converted.
  void SetUp() override {
    m_clock.SetNow(Local(2004, 6, 6, 9, 0, 0));
    m_log.Setup(m_base);
  }
  std::string PeriodFile() const { return m_base + "3.LOG"; }
  // Another writer holding this period's file.
  void HoldPeriodFile(CExclusiveAppendFile& holder) {
    // A failed ASSERT leaves this helper but not the calling test. The modified time is set
    // because the system would stamp the file with the real date, not the fake clock's.
    ASSERT_TRUE(holder.Open(PeriodFile(), false));
    ASSERT_TRUE(SetModifiedTime(PeriodFile(), m_clock.Now()));
  }

  // Declaration order matters: the zone comes first, and m_log is built after the clock and host
  // it uses and destroyed before them. In POSIX notation JST-9 means nine hours ahead of UTC.
  CScopedEnv m_tz{"TZ", "JST-9"};
  CTempDir m_dir;
  CFakeClock m_clock;
  CMessageRecorder m_host;
  CxLogFile m_log{m_clock, &m_host};
  std::string m_base = m_dir / "ostrivane";
};

TEST(TraceLogBase, JoinsFolderAndTitle) {
  EXPECT_EQ(CxLogFile::MakeBase("/opt/ostrivane", "ostrivane"), "/opt/ostrivane/ostrivane");
  EXPECT_EQ(CxLogFile::MakeBase("/", "ostrivane"), "/ostrivane");
}

TEST(TraceLogPeriod, CountsWholeLocalDaysFrom1998) {
  CScopedEnv tz("TZ", "JST-9");
  struct CCase {
    int year, month, day, hour, minute, second, days;
    int period;
    const char* file;
  };
  // The expected numbers fit (days since 1 January 1998 - 1) / length, cut towards zero. For 5
  // February that is (35 - 1) / 7 = 4, and 4 % 4 = 0 selects b0.LOG.
  const CCase cases[] = {
      {1998, 1, 1, 0, 0, 0, 7, 0, "b0.LOG"},
      {1998, 1, 8, 23, 59, 59, 7, 0, "b0.LOG"},  // day 7 still belongs to the first period
      {1998, 1, 9, 0, 0, 0, 7, 1, "b1.LOG"},
      {1998, 2, 5, 12, 0, 0, 7, 4, "b0.LOG"},
      {2004, 6, 3, 23, 59, 59, 7, 334, "b2.LOG"},
      {2004, 6, 4, 0, 0, 0, 7, 335, "b3.LOG"},
      {2024, 2, 29, 12, 0, 0, 7, 1364, "b0.LOG"},
      {1998, 1, 3, 0, 0, 0, 1, 1, "b1.LOG"},  // the period length is the set-up one
  };
  CFakeClock clock;
  for (const CCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour);
    CxLogFile log(clock);
    log.Setup("b", c.days);
    const int period = log.PeriodOf(Local(c.year, c.month, c.day, c.hour, c.minute, c.second));
    EXPECT_EQ(period, c.period);
    EXPECT_EQ(log.PeriodFilePath(period), c.file);
  }
  CxLogFile log(clock);
  log.Setup("b");
  EXPECT_EQ(log.EmergencyFilePath(), "bE.LOG");
}

TEST(TraceLogPeriod, FollowsTheLocalDateNotUtc) {
  // 1998-01-08 20:00 UTC is already 1998-01-09 05:00 in Japan.
  const std::time_t when = 884289600;
  CFakeClock clock;
  CxLogFile log(clock);
  log.Setup("b");
  {
    // Setup ran before either zone was set here, so the zone must be looked up during PeriodOf.
    CScopedEnv tz("TZ", "UTC0");
    EXPECT_EQ(log.PeriodOf(when), 0);
  }
  {
    CScopedEnv tz("TZ", "JST-9");
    EXPECT_EQ(log.PeriodOf(when), 1);
  }
}

TEST_F(TraceLogTest, StartsAFileLastWrittenInAnEarlierRoundAfresh) {
  struct CCase {
    int daysBefore;
    bool kept;
  };
  // Same rotation index: 4 and 8 periods back; 2 days back is still this period.
  const CCase cases[] = {{28, false}, {56, false}, {2, true}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.daysBefore);
    WriteFileBytes(PeriodFile(), "OLD\r\n");
    // Backdated after the write, since writing resets the time. 28 days back is period 331, and
    // 331 % 4 is 3 again; 2 days back is 4 June, the first day of period 335.
    ASSERT_TRUE(SetModifiedTime(PeriodFile(), m_clock.Now() - c.daysBefore * 86400));
    ASSERT_TRUE(m_log.WriteLine("new"));
    EXPECT_EQ(ReadFileBytes(PeriodFile()), c.kept ? "OLD\r\nnew\r\n" : "new\r\n");
    // The log sets the file's time from its own clock; the staleness test of the next write
    // depends on that.
    EXPECT_EQ(StatPath(PeriodFile()).modified, m_clock.Now());
  }
}

TEST_F(TraceLogTest, StartsAFileLargerThanTheSizeLimitAfresh) {
  struct CCase {
    uint64_t limit;
    uint64_t size;
    bool kept;
  };
  const CCase cases[] = {
      {64, 64, true}, {64, 65, false}, {5242880, 5242880, true}, {5242880, 5242881, false}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << " " << c.size);
    // The size is compared before the write, so a file of exactly 64 bytes is kept and grows to
    // 65. The numbers ahead of the limit repeat the values the other tests run with.
    m_log.Setup(m_base, 7, 4, 10000, c.limit);
    WriteFileBytes(PeriodFile(), std::string(c.size, 'x'));
    ASSERT_TRUE(SetModifiedTime(PeriodFile(), m_clock.Now()));
    ASSERT_TRUE(m_log.WriteText("y"));
    EXPECT_EQ(StatPath(PeriodFile()).size, c.kept ? c.size + 1 : 1u);
  }
}

TEST_F(TraceLogTest, StampShowsLocalTimeTickAndMillisecondsSinceThePreviousStamp) {
  ASSERT_TRUE(m_log.WriteStampedLine("first"));
  m_clock.Advance(100);
  ASSERT_TRUE(m_log.WriteLine("unstamped"));  // does not restart the count
  m_clock.Advance(150);
  ASSERT_TRUE(m_log.WriteStampedLine("second"));
  m_clock.Advance(61000);
  ASSERT_TRUE(m_log.WriteStampedLine("third"));
  EXPECT_EQ(ReadFileBytes(PeriodFile()),
            "06/06 09:00:00[01000000](       0)first\r\n"
            "unstamped\r\n"
            "06/06 09:00:00[01000250](     250)second\r\n"
            "06/06 09:01:01[01061250](   61000)third\r\n");
}

TEST_F(TraceLogTest, WritesTheFourFormsWithCrLfLineEnds) {
  const std::string stamp = "06/06 09:00:00[01000000](       0)";
  ASSERT_TRUE(m_log.WriteStampedLine("a"));
  ASSERT_TRUE(m_log.WriteStamped("b"));
  ASSERT_TRUE(m_log.WriteText("c"));
  ASSERT_TRUE(m_log.WriteLine("d"));
  // WriteText adds no line end, so c and d share a line; a lone \n becomes \r\n while an existing
  // \r\n is not doubled.
  ASSERT_TRUE(m_log.WriteText("e\nf\r\ng\n"));
  ASSERT_TRUE(m_log.WriteStampedLineF("%s=%d", "n", 1));
  ASSERT_TRUE(m_log.WriteStampedF("%03d", 2));
  ASSERT_TRUE(m_log.WriteTextF("[%s]", "三"));
  ASSERT_TRUE(m_log.WriteLineF("%c", 'z'));
  EXPECT_EQ(ReadFileBytes(PeriodFile()), stamp + "a\r\n" + stamp + "bcd\r\ne\r\nf\r\ng\r\n" + stamp +
                                             "n=1\r\n" + stamp + "002[三]z\r\n");
  // The file is held only during a write.
  CExclusiveAppendFile other;
  EXPECT_TRUE(other.Open(PeriodFile(), false));
}

TEST_F(TraceLogTest, FormattedTextIsCutAt4999BytesOnACharacterBoundary) {
  struct CCase {
    std::string text;
    std::string written;
  };
  // あ takes three bytes: 4997 + 3 is over 4999 and the whole character goes, while 4996 + 3 fits
  // exactly. The line end is added after the cut and does not count.
  const CCase cases[] = {
      {std::string(4999, 'a'), std::string(4999, 'a')},
      {std::string(5000, 'a'), std::string(4999, 'a')},
      {std::string(4997, 'a') + "あ", std::string(4997, 'a')},
      {std::string(4996, 'a') + "あ", std::string(4996, 'a') + "あ"},
  };
  for (const CCase& c : cases) {
    static_cast<void>(RemoveFile(PeriodFile()));  // none before the first case
    ASSERT_TRUE(m_log.WriteLineF("%s", c.text.c_str()));
    EXPECT_EQ(ReadFileBytes(PeriodFile()), c.written + "\r\n");
  }
}

TEST_F(TraceLogTest, GoesToTheEmergencyFileAfterTheOpenTimeout) {
  CExclusiveAppendFile holder;
  HoldPeriodFile(holder);
  const std::time_t periodFileTime = StatPath(PeriodFile()).modified;

  ASSERT_TRUE(m_log.WriteStampedLine("blocked"));
  // Retries come 100 ms apart and stop once more than 10000 ms have passed: 101 sleeps, 10100 ms,
  // hence tick 1010100 in the stamp.
  EXPECT_GT(m_clock.Slept(), 10000u);
  EXPECT_LE(m_clock.Slept(), 10100u);
  EXPECT_EQ(m_clock.Sleeps(), static_cast<int>(m_clock.Slept() / 100));
  EXPECT_EQ(ReadFileBytes(PeriodFile()), "");
  EXPECT_EQ(StatPath(PeriodFile()).modified, periodFileTime);
  // The wait took place before the stamp, so its time and tick are those after it.
  EXPECT_EQ(ReadFileBytes(m_base + "E.LOG"), "06/06 09:00:10[01010100](       0)blocked\r\n");

  holder.Close();
  // The choice of the emergency file is not remembered; the next write tries the period file
  // first.
  ASSERT_TRUE(m_log.WriteLine("free"));
  EXPECT_EQ(ReadFileBytes(PeriodFile()), "free\r\n");
}

TEST_F(TraceLogTest, StaleFileHeldByAnotherWriterIsNotTakenFromIt) {
  CExclusiveAppendFile holder;
  HoldPeriodFile(holder);
  ASSERT_TRUE(holder.Write("theirs\r\n"));
  // Set after the holder's write, which would refresh the time. Age alone must not empty a file
  // that cannot be opened for exclusive use.
  ASSERT_TRUE(SetModifiedTime(PeriodFile(), m_clock.Now() - 28 * 86400));
  ASSERT_TRUE(m_log.WriteLine("ours"));
  ASSERT_TRUE(holder.Write("more\r\n"));
  EXPECT_EQ(ReadFileBytes(PeriodFile()), "theirs\r\nmore\r\n");
  EXPECT_EQ(ReadFileBytes(m_base + "E.LOG"), "ours\r\n");
}

TEST_F(TraceLogTest, EmergencyFileOverTheLimitIsStartedAfresh) {
  struct CCase {
    uint64_t size;
    bool kept;
  };
  const CCase cases[] = {{64, true}, {65, false}};
  CExclusiveAppendFile holder;
  HoldPeriodFile(holder);
  m_log.Setup(m_base, 7, 4, 10000, 64);
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.size);
    WriteFileBytes(m_base + "E.LOG", std::string(c.size, 'x'));
    ASSERT_TRUE(m_log.WriteText("y"));
    EXPECT_EQ(StatPath(m_base + "E.LOG").size, c.kept ? c.size + 1 : 1u);
  }
}

TEST_F(TraceLogTest, GivesUpWhenTheEmergencyFileIsLockedToo) {
  CExclusiveAppendFile periodHolder;
  CExclusiveAppendFile emergencyHolder;
  HoldPeriodFile(periodHolder);
  ASSERT_TRUE(emergencyHolder.Open(m_base + "E.LOG", false));
  EXPECT_FALSE(m_log.WriteStampedLine("lost"));
  // One wait only: the emergency file is not retried.
  EXPECT_LE(m_clock.Slept(), 10100u);
  EXPECT_EQ(ReadFileBytes(PeriodFile()), "");
  EXPECT_EQ(ReadFileBytes(m_base + "E.LOG"), "");
}

TEST(TraceLogSetup, WriteWithoutABasePathShowsTheMessageAndWritesNothing) {
  CFakeClock clock;
  CMessageRecorder host;
  CxLogFile log(clock, &host);
  // Both an omitted Setup and an empty base are caught before an open is retried, so no waiting
  // happens; without a host the write just returns false.
  EXPECT_FALSE(log.WriteStampedLine("x"));
  log.Setup("");
  EXPECT_FALSE(log.WriteLineF("%d", 1));
  ASSERT_EQ(host.Shown().size(), 2u);
  for (const auto& shown : host.Shown()) {
    EXPECT_EQ(shown.text, "error:none log file");
    EXPECT_EQ(shown.buttons, EMsgButtons::kOk);
  }
  EXPECT_EQ(clock.Slept(), 0u);
  CxLogFile silent(clock);
  EXPECT_FALSE(silent.WriteText("x"));
  // Nothing was made from the empty base in the current folder.
  for (int index = 0; index < 4; ++index) EXPECT_FALSE(StatPath(StrPrintf("%d.LOG", index)).exists);
  EXPECT_FALSE(StatPath("E.LOG").exists);
}

}  // namespace
}  // namespace ostrivane
