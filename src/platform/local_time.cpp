/*
 * Converts between POSIX times, local calendar fields and 100 ns file times. The calendar pair
 * shifts between the C library's counting (years from 1900, months from 0) and plain calendar
 * numbers. The file-time pair is integer arithmetic around kFileTimeUnixOffset, so no time zone
 * enters into it.
 */
#include "platform/local_time.h"

namespace ostrivane {

bool UnixToLocal(std::time_t when, CLocalTime& out) {
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return false;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  out.weekday = tm.tm_wday;
  out.yearday = tm.tm_yday;
  return true;
}

bool LocalToUnix(const CLocalTime& parts, std::time_t& out) {
  std::tm tm{};
  tm.tm_year = parts.year - 1900;
  tm.tm_mon = parts.month - 1;
  tm.tm_mday = parts.day;
  tm.tm_hour = parts.hour;
  tm.tm_min = parts.minute;
  tm.tm_sec = parts.second;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mon == 11 && tm.tm_mday == 31)) {
    return false;
  }
  out = t;
  return true;
}

uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  const int64_t value = seconds * 10000000LL + nanoseconds / 100 + kFileTimeUnixOffset;
  return value < 0 ? 0 : static_cast<uint64_t>(value);
}

void UnixFromFileTime(uint64_t fileTime, int64_t& seconds, int64_t& nanoseconds) {
  const int64_t sinceEpoch = static_cast<int64_t>(fileTime) - kFileTimeUnixOffset;
  seconds = sinceEpoch / 10000000LL;
  int64_t rest = sinceEpoch % 10000000LL;
  // Division truncates toward zero, so a time before 1970 can leave a negative rest. One interval
  // before 1970 gives 0 s and rest -1, which becomes -1 s and 999999900 ns.
  if (rest < 0) {
    rest += 10000000LL;
    --seconds;
  }
  nanoseconds = rest * 100;
}

}  // namespace ostrivane
