#pragma once
// Local calendar time with the TZ in force, and the 64-bit file times (100 ns since
// 1601-01-01 UTC) in which the program does its time-stamp arithmetic.
#include <cstdint>
#include <ctime>

namespace ostrivane {

struct CLocalTime {
  int year = 0;     // e.g. 2004
  int month = 0;    // 1 to 12
  int day = 0;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 59 (a leap second is folded to 59)
  int weekday = 0;  // 0 Sunday to 6 Saturday
  int yearday = 0;  // 0 to 365
};

// localtime_r: false when the time cannot be represented.
bool UnixToLocal(std::time_t when, CLocalTime& out);
// mktime with the daylight-saving flag left to the C library: false on failure.
bool LocalToUnix(const CLocalTime& parts, std::time_t& out);

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeUnixOffset = 116444736000000000LL;

// File time of a POSIX time; negative results (before 1601) are clamped to 0.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
// Seconds and nanoseconds since 1970 of a file time.
void UnixFromFileTime(uint64_t fileTime, int64_t& seconds, int64_t& nanoseconds);

}  // namespace ostrivane
