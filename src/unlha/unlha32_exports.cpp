// The library's two entry points. Nothing but a result code leaves them: every
// exception is caught here and becomes a code, as a C caller can take nothing else.
#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "unlha/commands.h"
#include "unlha/unlha32.h"

namespace {

// The one piece of state the contract has the library keep for the whole process: a
// command runs, so a second one is turned away until it ends.
std::atomic<bool> g_bRunning{false};

void CopyOut(const std::string& text, char* output, uint32_t size) {
  if (!output || size == 0) return;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(output, text.data(), n);
  output[n] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Unlha(void*, const char* commandLine, char* output,
                                                            uint32_t outputSize) {
  bool idle = false;
  if (!g_bRunning.compare_exchange_strong(idle, true)) {
    CopyOut("another archiver command is running\n", output, outputSize);
    return UNLHA_ERROR_ALREADY_RUNNING;
  }
  int code = UNLHA_ERROR_INTERNAL;
  std::string text;
  try {
    code = ostrivane::unlha::RunCommandLine(commandLine ? commandLine : "", text);
  } catch (const std::bad_alloc&) {
    code = UNLHA_ERROR_MEMORY;
    text = "out of memory\n";
  } catch (const std::exception& failure) {
    text = std::string(failure.what()) + "\n";
  } catch (...) {
    text = "an unexpected failure\n";
  }
  g_bRunning = false;
  CopyOut(text, output, outputSize);
  return code;
}

extern "C" __attribute__((visibility("default"))) int UnlhaGetRunning(void) { return g_bRunning ? 1 : 0; }
