#pragma once
#include <cstdint>
#include <ctime>

#include "platform/clock.h"
#include "platform/local_time.h"

namespace ostrivane::test {

// A clock for tests: Sleep moves the tick count (and the wall clock) forward at once.
class CFakeClock final : public IClock {
 public:
  explicit CFakeClock(std::time_t now = 1086480000 /* 2004-06-06 00:00 UTC */) : m_now(now) {}
  uint64_t TickCount() override { return m_tick; }
  void Sleep(uint32_t milliseconds) override {
    m_tick += milliseconds;
    m_slept += milliseconds;
    m_sleeps++;
  }
  std::time_t Now() override { return m_now + static_cast<std::time_t>(m_tick / 1000); }

  void Advance(uint64_t milliseconds) { m_tick += milliseconds; }
  void SetNow(std::time_t now) { m_now = now - static_cast<std::time_t>(m_tick / 1000); }
  uint64_t Slept() const { return m_slept; }
  int Sleeps() const { return m_sleeps; }

 private:
  uint64_t m_tick = 1000000;
  std::time_t m_now;
  uint64_t m_slept = 0;
  int m_sleeps = 0;
};

// The POSIX time of a local calendar time under the TZ in force.
inline std::time_t LocalUnixTime(int year, int month, int day, int hour, int minute, int second) {
  CLocalTime parts;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  parts.hour = hour;
  parts.minute = minute;
  parts.second = second;
  std::time_t when = 0;
  LocalToUnix(parts, when);
  return when;
}

}  // namespace ostrivane::test
