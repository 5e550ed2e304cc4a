#include "core/date_time.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/text.h"

namespace ostrivane {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The OLE day number (days since 1899-12-30) of a calendar date.
constexpr int64_t OleDay(int64_t year, int month, int day) {
  return DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
}

constexpr int64_t kFirstDay = OleDay(100, 1, 1);
constexpr int64_t kLastDay = OleDay(9999, 12, 31);

void CivilFromOleDay(int64_t oleDay, int& year, int& month, int& day) {
  const int64_t z = oleDay + DaysFromCivil(1899, 12, 30) + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
  day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The OLE conversion of a date into parts. The day is the date truncated toward zero and
// the time of day is the distance from it, whichever the sign; the time is rounded to the
// nearest second, and rounding up from 23:59:59.5 moves on to the next calendar day.
bool OleDateToParts(double date, CDateParts& out) {
  out = CDateParts();
  if (!std::isfinite(date) || date <= static_cast<double>(kFirstDay - 1) ||
      date >= static_cast<double>(kLastDay + 1)) {
    return false;
  }
  const double whole = std::trunc(date);
  int64_t day = static_cast<int64_t>(whole);
  int64_t seconds =
      static_cast<int64_t>(std::floor(std::fabs(date - whole) * kSecondsPerDay + 0.5));
  if (seconds >= kSecondsPerDay) {
    ++day;
    seconds -= kSecondsPerDay;
  }
  if (day > kLastDay) return false;
  CivilFromOleDay(day, out.year, out.month, out.day);
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  out.dayOfWeek = static_cast<int>(((day % 7) + 13) % 7) + 1;  // day 0 was a Saturday
  out.dayOfYear = static_cast<int>(day - OleDay(out.year, 1, 1)) + 1;
  return true;
}

// The OLE conversion of parts into a date, which rolls days, hours, minutes and seconds
// beyond their range over into the next unit (February 30 becomes March 2). Parts that a
// system-time record cannot hold (negative, month outside 1 to 12, year past 9999) fail.
bool OleDateFromParts(int year, int month, int day, int hour, int minute, int second,
                      double& out) {
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 0 || hour < 0 ||
      minute < 0 || second < 0) {
    return false;
  }
  int64_t oleDay = OleDay(year, month, 1) + day - 1;
  int64_t seconds = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
  oleDay += seconds / kSecondsPerDay;
  seconds %= kSecondsPerDay;
  const double time = static_cast<double>(seconds) / kSecondsPerDay;
  out = static_cast<double>(oleDay) + (oleDay >= 0 ? time : -time);
  return true;
}

std::string FormatTm(const char* pattern, const std::tm& tm) {
  if (pattern == nullptr || *pattern == '\0') return std::string();
  // strftime gives 0 both for "does not fit" and for an empty result; no conversion
  // expands to more than a few hundred bytes, so the bound ends the search either way.
  const size_t limit = 256 + std::strlen(pattern) * 256;
  for (size_t size = 256;; size *= 2) {
    std::string buffer(size, '\0');
    const size_t length = std::strftime(buffer.data(), size, pattern, &tm);
    if (length > 0 || size >= limit) {
      buffer.resize(length);
      CutToBytes(buffer, 255);
      return buffer;
    }
  }
}

// --- Parsing -------------------------------------------------------------------------

struct CTextParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Reads the digits at pos (at most 9 are taken into the value); returns their count.
size_t ReadDigits(std::string_view text, size_t& pos, int& value) {
  const size_t start = pos;
  value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (pos - start < 9) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return pos - start;
}

bool IsDateSeparator(char c) { return c == '/' || c == '-' || c == '.'; }

// "YYYY/M/D" or "M/D/YYYY", "-" or "." also separating, the same separator twice.
bool ScanDate(std::string_view text, size_t& pos, CTextParts& out) {
  size_t at = pos;
  int first = 0, middle = 0, last = 0;
  const size_t firstDigits = ReadDigits(text, at, first);
  if (firstDigits == 0 || at >= text.size() || !IsDateSeparator(text[at])) return false;
  const char separator = text[at++];
  const size_t middleDigits = ReadDigits(text, at, middle);
  if (middleDigits == 0 || middleDigits > 2 || at >= text.size() || text[at] != separator) {
    return false;
  }
  ++at;
  const size_t lastDigits = ReadDigits(text, at, last);
  if (firstDigits == 4 && lastDigits >= 1 && lastDigits <= 2) {
    out.year = first, out.month = middle, out.day = last;
  } else if (firstDigits <= 2 && lastDigits == 4) {
    out.month = first, out.day = middle, out.year = last;
  } else {
    return false;
  }
  pos = at;
  return true;
}

// "H:M" or "H:M:S", one or two digits each.
bool ScanTime(std::string_view text, size_t& pos, CTextParts& out) {
  size_t at = pos;
  const size_t hourDigits = ReadDigits(text, at, out.hour);
  if (hourDigits == 0 || hourDigits > 2 || at >= text.size() || text[at] != ':') return false;
  ++at;
  const size_t minuteDigits = ReadDigits(text, at, out.minute);
  if (minuteDigits == 0 || minuteDigits > 2) return false;
  out.second = 0;
  if (at < text.size() && text[at] == ':') {
    ++at;
    const size_t secondDigits = ReadDigits(text, at, out.second);
    if (secondDigits == 0 || secondDigits > 2) return false;
  }
  pos = at;
  return true;
}

// False when text does not have the shape of a date, a time, or a date, blanks and a time.
bool ScanDateTimeText(std::string_view text, CTextParts& out) {
  size_t pos = 0;
  if (!ScanDate(text, pos, out)) {
    return ScanTime(text, pos, out) && pos == text.size();
  }
  if (pos == text.size()) return true;
  const size_t dateEnd = pos;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos == dateEnd) return false;
  return ScanTime(text, pos, out) && pos == text.size();
}

}  // namespace

CDateTime CDateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  CDateTime value(0.0, kInvalid);
  if (!OleDateFromParts(year, month, day, hour, minute, second, value.m_dblDate)) return value;
  CDateParts back;
  if (OleDateToParts(value.m_dblDate, back) && back.year == year && back.month == month &&
      back.day == day && back.hour == hour && back.minute == minute && back.second == second) {
    value.m_nStatus = kValid;
  }
  return value;
}

CDateTime CDateTime::TimeOfDay(int hour, int minute, int second) {
  return FromParts(1899, 12, 30, hour, minute, second);
}

CDateTime CDateTime::Parse(std::string_view text) {
  CTextParts parts;
  if (!ScanDateTimeText(Trim(text, true), parts)) return CDateTime(0.0, kInvalid);
  const CDateTime value =
      FromParts(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
  return value.IsValid() ? value : CDateTime(-1.0, kInvalid);
}

bool CDateTime::GetParts(CDateParts& out) const {
  if (!IsValid()) {
    out = CDateParts();
    return false;
  }
  return OleDateToParts(m_dblDate, out);
}

std::string CDateTime::Format(const char* pattern) const {
  if (m_nStatus == kNull) return std::string();
  CDateParts parts;
  if (!GetParts(parts)) return "Invalid DateTime";
  std::tm tm{};
  tm.tm_year = parts.year - 1900;
  tm.tm_mon = parts.month - 1;
  tm.tm_mday = parts.day;
  tm.tm_hour = parts.hour;
  tm.tm_min = parts.minute;
  tm.tm_sec = parts.second;
  tm.tm_wday = parts.dayOfWeek - 1;
  tm.tm_yday = parts.dayOfYear - 1;
  tm.tm_isdst = 0;
  return FormatTm(pattern, tm);
}

std::string CDateTime::DisplayText() const {
  return IsValid() ? Format("%Y/%m/%d %H:%M:%S") : std::string("----/--/-- --:--:--");
}

std::string CDateTime::NoteText() const { return Format("%m/%d/%Y %H:%M:%S"); }

int CompareDateTime(const CDateTime& a, const CDateTime& b) {
  CDateParts left, right;
  a.GetParts(left);
  b.GetParts(right);
  const int leftParts[] = {left.year, left.month, left.day, left.hour, left.minute, left.second};
  const int rightParts[] = {right.year, right.month, right.day,
                            right.hour, right.minute, right.second};
  for (size_t i = 0; i < 6; ++i) {
    if (leftParts[i] != rightParts[i]) return leftParts[i] < rightParts[i] ? 1 : -1;
  }
  return 0;
}

}  // namespace ostrivane
