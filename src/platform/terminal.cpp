#include "platform/terminal.h"

#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

namespace ostrivane {
namespace {

// The flag the handler stops: set before the handler is installed and cleared after it
// is removed, but a handler may run on any thread, so the pointer itself is atomic too.
std::atomic<std::atomic<int32_t>*> g_pRunFlag{nullptr};
std::atomic<int> g_nSignal{0};
struct sigaction g_oldInt;
struct sigaction g_oldTerm;

extern "C" void OnInterrupt(int signal) {
  // Lock-free atomic loads and stores are safe in a signal handler.
  if (std::atomic<int32_t>* flag = g_pRunFlag.load()) {
    int none = 0;
    g_nSignal.compare_exchange_strong(none, signal);
    flag->store(0, std::memory_order_relaxed);
  }
}

// A UTF-8 character type for wcwidth alone, so the program's own locale stays "C".
locale_t Utf8Ctype() {
  static const locale_t utf8 = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (locale_t made = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return made;
    }
    return static_cast<locale_t>(nullptr);
  }();
  return utf8;
}

// Without a UTF-8 locale: the East Asian wide ranges, and controls.
int FallbackColumns(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return -1;
  const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0x303e) || (c >= 0x3041 && c <= 0xa4cf) ||
                    (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
                    (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) ||
                    (c >= 0x1f300 && c <= 0x1f64f) || (c >= 0x1f900 && c <= 0x1f9ff) ||
                    (c >= 0x20000 && c <= 0x3fffd);
  return wide ? 2 : 1;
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

int TerminalColumns() {
  struct winsize size {};
  if (::isatty(STDERR_FILENO) != 1 || ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

int CharacterColumns(char32_t c) {
  const locale_t utf8 = Utf8Ctype();
  if (utf8 == static_cast<locale_t>(nullptr)) return FallbackColumns(c);
  const locale_t previous = ::uselocale(utf8);
  const int columns = ::wcwidth(static_cast<wchar_t>(c));
  ::uselocale(previous);
  return columns;
}

CStopOnInterrupt::CStopOnInterrupt(std::atomic<int32_t>& runFlag) {
  static_assert(std::atomic<int32_t>::is_always_lock_free);
  static_assert(std::atomic<std::atomic<int32_t>*>::is_always_lock_free);
  static_assert(std::atomic<int>::is_always_lock_free);
  g_nSignal.store(0);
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

int CStopOnInterrupt::Signal() const { return g_nSignal.load(); }

}  // namespace ostrivane
