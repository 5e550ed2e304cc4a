/*
 * Gives monotonic milliseconds for measuring intervals, wall-clock time, and a sleep that outlasts
 * signals.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace ostrivane {

uint64_t CSystemClock::TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void CSystemClock::Sleep(uint32_t milliseconds) {
  timespec request{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep leaves the unslept time in request, so an interrupted wait resumes instead of
  // restarting.
  while (nanosleep(&request, &request) != 0 && errno == EINTR) {
  }
}

std::time_t CSystemClock::Now() { return std::time(nullptr); }

}  // namespace ostrivane
