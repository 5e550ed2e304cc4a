/*
 * Checks conversion between calendar parts, a date number counted in days from 1899-12-30, and
 * text. The tests build numbers from parts, read parts back from raw numbers, then cover
 * comparison, formatting and parsing. The two directions check each other: parts read from a
 * number go through FromParts and must give that number again. A status travels beside the number,
 * so several tests pair a readable number with an invalid or null status.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/text.h"

namespace ostrivane {
namespace {

constexpr int kFirstDay = -657434;  // 100-01-01
constexpr int kLastDay = 2958465;   // 9999-12-31

// Writes the parts without zero padding. The result of GetParts is not checked, because a value
// that does not convert shows as -1 in each part, which the tables expect as "-1--1--1 -1:-1:-1".
std::string PartsText(const CDateTime& value) {
  CDateParts p;
  value.GetParts(p);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", p.year, p.month, p.day, p.hour, p.minute,
                p.second);
  return text;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since month - 1 indexes the table unchecked. February 2000 gives 29,
// February 1900 gives 28.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

TEST(DateTimeFromParts, ValidOnlyWhenThePartsComeBackUnchanged) {
  struct Case {
    int y, mo, d, h, mi, s;
    bool valid;
  } cases[] = {
      {2001, 2, 30, 0, 0, 0, false},    {2000, 2, 29, 23, 59, 59, true},
      {1900, 2, 29, 0, 0, 0, false},    {2004, 2, 29, 0, 0, 0, true},
      {2001, 4, 31, 0, 0, 0, false},    {2001, 13, 1, 0, 0, 0, false},
      {2001, 0, 1, 0, 0, 0, false},     {2001, 1, 0, 0, 0, 0, false},
      {2001, 1, 1, 24, 0, 0, false},    {2001, 1, 1, 0, 60, 0, false},
      {2001, 1, 1, 0, 0, 60, false},    {2001, 1, 1, -1, 0, 0, false},
      {99, 12, 31, 23, 59, 59, false},  {100, 1, 1, 0, 0, 0, true},
      {9999, 12, 31, 23, 59, 59, true}, {10000, 1, 1, 0, 0, 0, false},
      {1899, 12, 30, 0, 0, 0, true},    {1899, 12, 29, 6, 0, 0, true},
  };
  for (const auto& c : cases) {
    const CDateTime value = CDateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(value.IsValid(), c.valid) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":"
                                        << c.mi << ":" << c.s;
    EXPECT_EQ(value.GetStatus(), c.valid ? CDateTime::kValid : CDateTime::kInvalid);
    if (!c.valid) {
      EXPECT_EQ(value.GetYear(), -1);
    }
  }
  // The conversion rolls February 30 over; the round trip is what refuses it, and the
  // stored date is the rolled-over one.
  EXPECT_EQ(CDateTime::FromParts(2001, 2, 30, 0, 0, 0).GetDate(),
            CDateTime::FromParts(2001, 3, 2, 0, 0, 0).GetDate());
}

// The expected number is whole days plus the time as a fraction of 86400 seconds: 06:07:08 is 6 *
// 3600 + 7 * 60 + 8 = 22028 seconds. Below zero the fraction is subtracted, so 06:00 on day -1 is
// -1.25, not -0.75.
TEST(DateTimeFromParts, GivesTheOleDates) {
  struct Case {
    int y, mo, d, h, mi, s;
    double date;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {1899, 12, 31, 0, 0, 0, 1.0},
      {1900, 1, 1, 0, 0, 0, 2.0},
      {1899, 12, 30, 6, 0, 0, 0.25},
      // Before 1899-12-30 the fraction still counts forward from midnight.
      {1899, 12, 29, 6, 0, 0, -1.25},
      {1899, 12, 29, 18, 0, 0, -1.75},
      {1800, 1, 1, 0, 0, 0, -36522.0},
      {2004, 3, 5, 6, 7, 8, 38051.0 + 22028.0 / 86400.0},
      {100, 1, 1, 0, 0, 0, kFirstDay},
      {9999, 12, 31, 0, 0, 0, kLastDay},
  };
  for (const auto& c : cases) {
    const CDateTime value = CDateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
    ASSERT_TRUE(value.IsValid()) << c.date;
    EXPECT_DOUBLE_EQ(value.GetDate(), c.date) << c.y << "-" << c.mo << "-" << c.d;
  }
  EXPECT_EQ(CDateTime::TimeOfDay(6, 0, 0).GetDate(), 0.25);
  EXPECT_FALSE(CDateTime::TimeOfDay(24, 0, 0).IsValid());
}

// Reading splits the number at its truncated part: -1.75 is day -1 with 0.75 of a day elapsed, so
// 18:00 on 1899-12-29. The range applies to the rounded time, so 9999-12-31 23:59:59.6 would land
// in year 10000 and is refused.
TEST(DateTimeParts, ReadsRawDatesTheOleWay) {
  struct Case {
    double date;
    const char* parts;
  } cases[] = {
      {0.0, "1899-12-30 0:0:0"},
      {-1.25, "1899-12-29 6:0:0"},
      {-0.25, "1899-12-30 6:0:0"},  // day 0 either way: its time is 06:00
      {-1.75, "1899-12-29 18:0:0"},
      // Rounded to the nearest second, carrying into the next calendar day.
      {1.0 - 0.4 / 86400, "1899-12-31 0:0:0"},
      {-2.0 + 0.4 / 86400, "1899-12-30 0:0:0"},  // 1899-12-29 23:59:59.6
      {38051.0 + 22028.4 / 86400, "2004-3-5 6:7:8"},
      {38051.0 + 22028.6 / 86400, "2004-3-5 6:7:9"},
      {-657434.5, "100-1-1 12:0:0"},
      {2958465.5, "9999-12-31 12:0:0"},
      // Outside 100-01-01 to 9999-12-31 nothing converts.
      {-657435.0, "-1--1--1 -1:-1:-1"},
      {2958466.0, "-1--1--1 -1:-1:-1"},
      {2958465.0 + 86399.6 / 86400, "-1--1--1 -1:-1:-1"},
      {std::nan(""), "-1--1--1 -1:-1:-1"},
      {std::numeric_limits<double>::infinity(), "-1--1--1 -1:-1:-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartsText(CDateTime(c.date, CDateTime::kValid)), c.parts) << c.date;
  }
  // 38051.0 is a readable date, 2004-03-05, so the -1 results here come from the status alone.
  const CDateTime invalid(38051.0, CDateTime::kInvalid);
  EXPECT_EQ(PartsText(invalid), "-1--1--1 -1:-1:-1");
  EXPECT_EQ(invalid.GetDayOfWeek(), -1);
  EXPECT_EQ(invalid.GetDayOfYear(), -1);
  EXPECT_EQ(CDateTime(38051.0, CDateTime::kNull).GetMonth(), -1);
}

// Weekdays run from 1 for Sunday to 7 for Saturday. Days of the year start at 1: March 5, 2004 is
// 31 + 29 + 5 = 65. These fixed points anchor the walk below, which checks weekdays just by their
// step.
TEST(DateTimeParts, KnownWeekdaysAndDaysOfYear) {
  EXPECT_EQ(CDateTime().GetDayOfWeek(), 7);  // 1899-12-30, a Saturday
  EXPECT_EQ(CDateTime::FromParts(2004, 3, 5, 0, 0, 0).GetDayOfWeek(), 6);  // a Friday
  EXPECT_EQ(CDateTime::FromParts(2004, 3, 5, 0, 0, 0).GetDayOfYear(), 65);
  EXPECT_EQ(CDateTime::FromParts(2004, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
  EXPECT_EQ(CDateTime::FromParts(1800, 1, 1, 0, 0, 0).GetDayOfWeek(), 4);  // a Wednesday
  EXPECT_EQ(CDateTime(-1.25, CDateTime::kValid).GetDayOfWeek(), 6);        // 1899-12-29, Friday
}

// Walks every day of the range: each day is the calendar successor of the one before,
// the weekday and day of year move on with it, the walk ends exactly on 9999-12-31, and
// the parts of every day convert back to the very same date.
TEST(DateTimeParts, EveryDayOfTheRangeRoundTrips) {
  CDateParts previous;
  ASSERT_TRUE(CDateTime(kFirstDay, CDateTime::kValid).GetParts(previous));
  EXPECT_EQ(previous.year, 100);
  EXPECT_EQ(previous.month, 1);
  EXPECT_EQ(previous.day, 1);
  int failures = 0;
  // Starts one day after the date already in previous. Stopping at five failures keeps a broken
  // conversion from flooding the output, and an early stop leaves previous short of 9999-12-31, so
  // the closing checks fail too.
  for (int day = kFirstDay + 1; day <= kLastDay && failures < 5; ++day) {
    CDateParts p;
    const CDateTime value(day, CDateTime::kValid);
    if (!value.GetParts(p)) {
      ADD_FAILURE() << "day " << day << " does not convert";
      ++failures;
      continue;
    }
    const bool newYear = previous.month == 12 && previous.day == 31;
    // Also true on December 31, so the expression below has to test newYear first; otherwise it
    // would expect month 13.
    const bool newMonth = previous.day == DaysInMonth(previous.year, previous.month);
    const bool successor =
        newYear ? (p.year == previous.year + 1 && p.month == 1 && p.day == 1 && p.dayOfYear == 1)
        : newMonth ? (p.year == previous.year && p.month == previous.month + 1 && p.day == 1)
                   : (p.year == previous.year && p.month == previous.month &&
                      p.day == previous.day + 1);
    // Weekday 7 wraps to 1 through 7 % 7 + 1, while 6 % 7 + 1 gives 7. On a new year the successor
    // test already demands dayOfYear 1, so the step by one is waived.
    const bool counters = p.dayOfWeek == previous.dayOfWeek % 7 + 1 &&
                          (newYear || p.dayOfYear == previous.dayOfYear + 1);
    const CDateTime back = CDateTime::FromParts(p.year, p.month, p.day, 0, 0, 0);
    if (!successor || !counters || !back.IsValid() || back.GetDate() != day) {
      ADD_FAILURE() << "day " << day << " reads " << PartsText(value);
      ++failures;
    }
    // Moves on even after a mismatch, so the next day is compared with its direct neighbour and
    // one wrong day does not fail the rest of the walk.
    previous = p;
  }
  EXPECT_EQ(previous.year, 9999);
  EXPECT_EQ(previous.month, 12);
  EXPECT_EQ(previous.day, 31);
}

TEST(DateTimeParts, TimesOfDayRoundTripOnBothSidesOfDayZero) {
  const int days[] = {kFirstDay, -36522, -2, -1, 0, 1, 38051, kLastDay};
  for (int day : days) {
    CDateParts date;
    ASSERT_TRUE(CDateTime(day, CDateTime::kValid).GetParts(date));
    // 997 shares no factor with 60, so the samples vary seconds and minutes together: 0:00:00,
    // 0:16:37, 0:33:14 and so on up to 23:49:02.
    for (int seconds = 0; seconds < 86400; seconds += 997) {
      const int h = seconds / 3600, mi = seconds / 60 % 60, s = seconds % 60;
      const CDateTime value = CDateTime::FromParts(date.year, date.month, date.day, h, mi, s);
      ASSERT_TRUE(value.IsValid()) << day << " " << seconds;
      // The day stays the truncated date and the time its distance from it.
      EXPECT_EQ(std::trunc(value.GetDate()), day);
      // The absolute value is needed for negative days, where 06:00 on day -1 is stored as -1.25.
      // Near 2958465 adjacent doubles lie about 0.00004 seconds apart, so the time is inexact but
      // well inside the tolerance.
      EXPECT_NEAR(std::fabs(value.GetDate() - day) * 86400, seconds, 1e-3);
      EXPECT_EQ(value.GetHour() * 3600 + value.GetMinute() * 60 + value.GetSecond(), seconds);
    }
  }
  const CDateTime last = CDateTime::FromParts(9999, 12, 31, 23, 59, 59);
  ASSERT_TRUE(last.IsValid());
  EXPECT_EQ(last.DisplayText(), "9999/12/31 23:59:59");
}

// The sign is the reverse of strcmp: 1 means the first argument is earlier. An invalid value sorts
// before 100-01-01, the earliest date, and two invalid values are equal even with different stored
// numbers.
TEST(CompareDateTime, ComparesToTheSecondWithEarlierPositive) {
  const CDateTime base = CDateTime::FromParts(2001, 1, 1, 1, 1, 0);
  const CDateTime fraction(base.GetDate() + 0.4 / 86400, CDateTime::kValid);
  const CDateTime nextSecond = CDateTime::FromParts(2001, 1, 1, 1, 1, 1);
  const CDateTime nearlyNext(base.GetDate() + 0.6 / 86400, CDateTime::kValid);
  // In this pair each field below the year is larger in the earlier value, so a comparison that
  // does not weigh the year first gets the order backwards.
  const CDateTime laterYearEarlierMonth = CDateTime::FromParts(2002, 1, 1, 0, 0, 0);
  const CDateTime earlierYearLaterMonth = CDateTime::FromParts(2001, 12, 31, 23, 59, 59);
  CDateTime invalid = CDateTime::FromParts(1900, 1, 1, 0, 0, 0);
  invalid.SetInvalid();
  const CDateTime otherInvalid(38051.0, CDateTime::kInvalid);
  const CDateTime first = CDateTime::FromParts(100, 1, 1, 0, 0, 0);

  struct Case {
    const CDateTime& a;
    const CDateTime& b;
    int result;
  } cases[] = {
      {fraction, base, 0},
      {base, fraction, 0},
      {base, nextSecond, 1},
      {nextSecond, base, -1},
      {nearlyNext, nextSecond, 0},  // rounded to the nearest second
      {earlierYearLaterMonth, laterYearEarlierMonth, 1},
      {laterYearEarlierMonth, earlierYearLaterMonth, -1},
      {invalid, CDateTime::FromParts(1900, 1, 1, 0, 0, 0), 1},
      {invalid, first, 1},
      {first, invalid, -1},
      {invalid, otherInvalid, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareDateTime(c.a, c.b), c.result) << PartsText(c.a) << " / " << PartsText(c.b);
    // NotLater holds for 1 and 0, NotEarlier for -1 and 0, so both hold when the seconds match.
    EXPECT_EQ(NotLater(c.a, c.b), c.result >= 0);
    EXPECT_EQ(NotEarlier(c.a, c.b), c.result <= 0);
    EXPECT_EQ(SameSecond(c.a, c.b), c.result == 0);
  }
}

// For an invalid value Format and NoteText give "Invalid DateTime", for a null one an empty
// string. DisplayText shows the same dashes for both.
TEST(DateTimeText, FixedFormsAndFormat) {
  const CDateTime value = CDateTime::FromParts(2004, 3, 5, 6, 7, 8);
  EXPECT_EQ(value.DisplayText(), "2004/03/05 06:07:08");
  EXPECT_EQ(value.NoteText(), "03/05/2004 06:07:08");
  // Weekday and day of year reach strftime too.
  EXPECT_EQ(value.Format("%a %A %j %B %y%m%d_%H%M%S"), "Fri Friday 065 March 040305_060708");
  EXPECT_EQ(value.Format("世代%Y年"), "世代2004年");
  EXPECT_EQ(value.Format(""), "");
  EXPECT_EQ(CDateTime(-1.25, CDateTime::kValid).DisplayText(), "1899/12/29 06:00:00");
  EXPECT_EQ(CDateTime::FromParts(100, 1, 1, 0, 0, 0).DisplayText(), "100/01/01 00:00:00");

  CDateTime invalid = value;
  invalid.SetInvalid();
  EXPECT_EQ(invalid.GetDate(), value.GetDate());  // made invalid, the date stays
  EXPECT_EQ(invalid.DisplayText(), "----/--/-- --:--:--");
  EXPECT_EQ(invalid.Format("%Y"), "Invalid DateTime");
  // The status outranks the pattern: an empty pattern gives an empty string for a valid value but
  // the marker here.
  EXPECT_EQ(invalid.Format(""), "Invalid DateTime");
  EXPECT_EQ(invalid.NoteText(), "Invalid DateTime");
  // A valid status on a date that does not convert formats like an invalid value.
  EXPECT_EQ(CDateTime(1e9, CDateTime::kValid).Format("%Y"), "Invalid DateTime");

  const CDateTime null(38051.0, CDateTime::kNull);
  EXPECT_EQ(null.Format("%Y"), "");
  EXPECT_EQ(null.NoteText(), "");
  EXPECT_EQ(null.DisplayText(), "----/--/-- --:--:--");
}

TEST(DateTimeText, FormatIsCutTo255BytesOnACharacterBoundary) {
  const CDateTime value = CDateTime::FromParts(2004, 3, 5, 6, 7, 8);
  std::string pattern;
  for (int i = 0; i < 100; ++i) pattern += "%Y";
  std::string years;
  for (int i = 0; i < 100; ++i) years += "2004";
  // The 400 bytes of years are cut after 63 whole years and three digits of the next, 63 * 4 + 3 =
  // 255. ASCII text may be cut anywhere, and exactly 255 bytes pass whole.
  EXPECT_EQ(value.Format(pattern.c_str()), years.substr(0, 255));
  EXPECT_EQ(value.Format(std::string(255, 'x').c_str()), std::string(255, 'x'));

  // "ab" and 100 three-byte characters: 2 + 84 * 3 = 254 bytes fit, the 85th would not.
  std::string wide = "ab";
  for (int i = 0; i < 100; ++i) wide += "表";
  const std::string cut = value.Format(wide.c_str());
  EXPECT_EQ(cut.size(), 254u);
  EXPECT_EQ(cut, wide.substr(0, 254));
  EXPECT_TRUE(IsValidUtf8(cut));
}

// A leading four-digit group is the year; with the year last the order is month, day, year.
// Omitted seconds or an omitted time count as 0, and a time alone falls on day 0, 1899-12-30.
TEST(DateTimeParse, AcceptsTheDateAndTimeFormsUsersAndTheProgramWrite) {
  struct Case {
    const char* text;
    const char* parts;
  } cases[] = {
      {"2004/03/05", "2004-3-5 0:0:0"},
      {"2004/3/5", "2004-3-5 0:0:0"},
      {"2004/03/05 06:07", "2004-3-5 6:7:0"},
      {"2004/03/05 06:07:08", "2004-3-5 6:7:8"},
      {"2004-03-05 6:07:08", "2004-3-5 6:7:8"},
      {"2004.03.05\t06:07:08", "2004-3-5 6:7:8"},
      {"03/05/2004 06:07:08", "2004-3-5 6:7:8"},  // the generation notes' form
      {"  2004/03/05 06:07:08 \r\n", "2004-3-5 6:7:8"},
      {"\xE3\x80\x80" "2004/03/05" "\xE3\x80\x80", "2004-3-5 0:0:0"},  // ideographic blanks
      {"06:07:08", "1899-12-30 6:7:8"},
      {"6:07", "1899-12-30 6:7:0"},
      {"2000/02/29 23:59:59", "2000-2-29 23:59:59"},
  };
  for (const auto& c : cases) {
    const CDateTime value = CDateTime::Parse(c.text);
    EXPECT_TRUE(value.IsValid()) << c.text;
    EXPECT_EQ(PartsText(value), c.parts) << c.text;
  }
  EXPECT_EQ(CDateTime::Parse("06:00").GetDate(), 0.25);

  const CDateTime written = CDateTime::FromParts(2004, 3, 5, 6, 7, 8);
  EXPECT_EQ(CDateTime::Parse(written.NoteText()).GetDate(), written.GetDate());
  EXPECT_EQ(CDateTime::Parse(written.DisplayText()).GetDate(), written.GetDate());
}

// Both refusals set the same status, so the stored number tells them apart. "06:007" matches no
// accepted form and gives 0; "12:60" has the form of a time but an impossible minute, and gives
// -1.
TEST(DateTimeParse, RefusesWithDateZeroForNoDateAndMinusOneForAnImpossibleOne) {
  struct Case {
    const char* text;
    double date;
  } cases[] = {
      {"", 0.0},
      {"   ", 0.0},
      {"abc", 0.0},
      {"2004/03", 0.0},
      {"2004/03-05", 0.0},
      {"2004/03/05x", 0.0},
      {"2004/03/05 06", 0.0},
      {"2004/03/0506:07", 0.0},
      {"2004/03/05 06:07:08:09", 0.0},
      {"04/03/05", 0.0},
      {"20040/03/05", 0.0},
      {"2004/003/05", 0.0},
      {"06:007", 0.0},
      {"2004年3月5日", 0.0},
      {"2001/02/30", -1.0},
      {"2004/13/01", -1.0},
      {"2004/00/10", -1.0},
      {"0099/01/01", -1.0},
      {"2004/03/05 25:00", -1.0},
      {"12:60", -1.0},
      {"00:00:60", -1.0},
      {"02/30/2001 00:00:00", -1.0},
  };
  for (const auto& c : cases) {
    const CDateTime value = CDateTime::Parse(c.text);
    // 0 and -1 are also the numbers of real dates, 1899-12-30 and 1899-12-29, so the status has to
    // be looked at first.
    EXPECT_EQ(value.GetStatus(), CDateTime::kInvalid) << c.text;
    EXPECT_EQ(value.GetDate(), c.date) << c.text;
  }
}

}  // namespace
}  // namespace ostrivane
