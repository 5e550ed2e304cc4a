#include "platform/date_time_clock.h"

#include <gtest/gtest.h>

#include "platform/local_time.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

// POSIX times of a few UTC instants.
constexpr int64_t k20040305_060708 = 1078466828;
constexpr int64_t k20040115_120000 = 1074168000;
constexpr int64_t k20040701_120000 = 1088683200;
constexpr int64_t k20040328_010000 = 1080435600;  // Europe/Berlin springs forward
constexpr int64_t k20041031_010000 = 1099184400;  // Europe/Berlin falls back
constexpr int64_t k20041231_235959 = 1104537599;
constexpr int64_t k19600101_000000 = -315619200;

CDateTime FromUnixFileTime(int64_t seconds, int64_t nanoseconds = 0) {
  return DateTimeFromFileTime(FileTimeFromUnix(seconds, nanoseconds));
}

TEST(DateTimeFromFileTime, TakesTheLocalTimeOfTheZoneInForce) {
  struct Case {
    const char* zone;
    int64_t seconds;
    const char* text;
  } cases[] = {
      {"UTC", k20040305_060708, "2004/03/05 06:07:08"},
      {"Asia/Tokyo", k20040305_060708, "2004/03/05 15:07:08"},
      {"Asia/Tokyo", k20041231_235959, "2005/01/01 08:59:59"},
      {"UTC", k19600101_000000, "1960/01/01 00:00:00"},
      {"Asia/Tokyo", k19600101_000000, "1960/01/01 09:00:00"},
      {"Europe/Berlin", k20040115_120000, "2004/01/15 13:00:00"},
      {"Europe/Berlin", k20040701_120000, "2004/07/01 14:00:00"},
      {"Europe/Berlin", k20040328_010000 - 1, "2004/03/28 01:59:59"},
      {"Europe/Berlin", k20040328_010000, "2004/03/28 03:00:00"},
      // The hour after falling back repeats: a later file time reads as an earlier
      // wall-clock time, which is why the engine compares file times, not these.
      {"Europe/Berlin", k20041031_010000 - 1, "2004/10/31 02:59:59"},
      {"Europe/Berlin", k20041031_010000, "2004/10/31 02:00:00"},
  };
  for (const auto& c : cases) {
    test::CScopedEnv zone("TZ", c.zone);
    const CDateTime value = FromUnixFileTime(c.seconds);
    EXPECT_TRUE(value.IsValid()) << c.zone << " " << c.seconds;
    EXPECT_EQ(value.DisplayText(), c.text) << c.zone << " " << c.seconds;
  }
}

TEST(DateTimeFromFileTime, DropsTheFractionOfTheSecond) {
  test::CScopedEnv zone("TZ", "UTC");
  const CDateTime value = FromUnixFileTime(k20041231_235959, 999999900);
  EXPECT_EQ(value.DisplayText(), "2004/12/31 23:59:59");
  EXPECT_EQ(value.GetDate(), CDateTime::FromParts(2004, 12, 31, 23, 59, 59).GetDate());
}

TEST(DateTimeFromFileTime, InvalidWhenTheTimeHasNoDate) {
  test::CScopedEnv zone("TZ", "UTC");
  // The top bit set is no file time at all.
  EXPECT_FALSE(DateTimeFromFileTime(0x8000000000000000ULL).IsValid());
  EXPECT_FALSE(DateTimeFromFileTime(UINT64_MAX).IsValid());
  // The largest file time lies in the year 30828, past 9999-12-31.
  EXPECT_FALSE(DateTimeFromFileTime(0x7FFFFFFFFFFFFFFFULL).IsValid());
  // The file-time epoch itself is a date.
  EXPECT_EQ(DateTimeFromFileTime(0).DisplayText(), "1601/01/01 00:00:00");
}

TEST(DateTimeNow, LocalTimeOfTheClockToTheSecond) {
  test::CScopedEnv zone("TZ", "Asia/Tokyo");
  test::CFakeClock clock;
  clock.SetNow(k20040305_060708);
  EXPECT_EQ(DateTimeNow(clock).DisplayText(), "2004/03/05 15:07:08");
  clock.Advance(1500);
  const CDateTime later = DateTimeNow(clock);
  EXPECT_TRUE(later.IsValid());
  EXPECT_EQ(later.DisplayText(), "2004/03/05 15:07:09");
  EXPECT_EQ(DateTimeFromUnix(k20040305_060708).DisplayText(), "2004/03/05 15:07:08");
}

}  // namespace
}  // namespace ostrivane
