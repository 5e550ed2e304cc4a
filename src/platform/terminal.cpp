#include "platform/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ostrivane {
namespace {

// The flag the handler stops: set before the handler is installed and cleared after it
// is removed, but a handler may run on any thread, so the pointer itself is atomic too.
std::atomic<std::atomic<int32_t>*> g_pRunFlag{nullptr};
struct sigaction g_oldInt;
struct sigaction g_oldTerm;

extern "C" void OnInterrupt(int) {
  // Lock-free atomic loads and stores are safe in a signal handler.
  if (std::atomic<int32_t>* flag = g_pRunFlag.load()) flag->store(0, std::memory_order_relaxed);
}

}  // namespace

CTerminalInfo QueryTerminal() {
  CTerminalInfo info;
  info.inIsTerminal = ::isatty(STDIN_FILENO) == 1;
  info.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  struct winsize size {};
  if (info.errIsTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    info.columns = size.ws_col;
  }
  return info;
}

CStopOnInterrupt::CStopOnInterrupt(std::atomic<int32_t>& runFlag) {
  static_assert(std::atomic<int32_t>::is_always_lock_free);
  static_assert(std::atomic<std::atomic<int32_t>*>::is_always_lock_free);
  g_pRunFlag.store(&runFlag);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The handler goes after its first call: a second Ctrl-C ends the program.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  ::sigaction(SIGINT, &action, &g_oldInt);
  ::sigaction(SIGTERM, &action, &g_oldTerm);
}

CStopOnInterrupt::~CStopOnInterrupt() {
  ::sigaction(SIGINT, &g_oldInt, nullptr);
  ::sigaction(SIGTERM, &g_oldTerm, nullptr);
  g_pRunFlag.store(nullptr);
}

}  // namespace ostrivane
