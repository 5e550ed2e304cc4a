#pragma once
// What the command-line front end needs of its terminal: whether standard input and
// standard error are terminals, the width of the terminal, and a graceful stop on
// Ctrl-C.
#include <atomic>
#include <cstdint>

namespace ostrivane {

struct CTerminalInfo {
  bool inIsTerminal = false;
  bool errIsTerminal = false;
  int columns = 80;  // of the terminal on standard error
};
CTerminalInfo QueryTerminal();

// While it lives, the first Ctrl-C (SIGINT) or SIGTERM sets runFlag to 0, so the run
// stops at its next check point and ends as a stopped run (logs closed, work folders
// cleaned up); a second one ends the program at once, as usual. Signal handlers can
// only reach a flag through process-wide state, so one object at a time may exist.
class CStopOnInterrupt {
 public:
  explicit CStopOnInterrupt(std::atomic<int32_t>& runFlag);
  ~CStopOnInterrupt();
  CStopOnInterrupt(const CStopOnInterrupt&) = delete;
  CStopOnInterrupt& operator=(const CStopOnInterrupt&) = delete;
};

}  // namespace ostrivane
