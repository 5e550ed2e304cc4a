#pragma once
// What the command-line front end needs of its terminal: whether standard input and
// standard error are terminals, the width of the terminal and of the characters shown
// on it, and a graceful stop on Ctrl-C and SIGTERM.
#include <atomic>
#include <cstdint>

namespace ostrivane {

struct CTerminalInfo {
  bool inIsTerminal = false;
  bool errIsTerminal = false;
  int columns = 80;  // of the terminal on standard error
};
CTerminalInfo QueryTerminal();

// The width of the terminal on standard error now (it may have been resized); 0 when
// standard error is no terminal.
int TerminalColumns();

// The columns character c takes on a terminal, as wcwidth counts them under UTF-8
// (whatever the program's own locale): 2 for a wide character (CJK), 0 for a combining
// mark, -1 for a control character or one that cannot be shown.
int CharacterColumns(char32_t c);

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

  // The signal that stopped the run (SIGINT, SIGTERM); 0 while none came.
  int Signal() const;
};

}  // namespace ostrivane
