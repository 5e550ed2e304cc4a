#pragma once
// A stand-in for the archiver library: a loader that counts its opens and closes and
// hands out entry points that record their command lines, answer busy a given number
// of times and return a given result.
#include <functional>
#include <string>
#include <vector>

#include "platform/shared_library.h"
#include "unlha/unlha32.h"

namespace ostrivane::test {

// What the fake entry points see and answer; one set per process, reset by each fake.
struct CFakeUnlhaState {
  int busyAnswers = 0;  // how many more times UnlhaGetRunning says busy
  int result = 0;       // what Unlha returns
  std::string reason;   // what Unlha writes into its output on failure
  std::vector<std::string> lines;
  std::function<void(const std::string&)> onRun;  // called with each command line
};

inline CFakeUnlhaState& FakeUnlhaState() {
  static CFakeUnlhaState state;
  return state;
}

inline int FakeUnlha(void*, const char* commandLine, char* output, uint32_t outputSize) {
  CFakeUnlhaState& state = FakeUnlhaState();
  state.lines.push_back(commandLine);
  if (state.onRun) state.onRun(commandLine);
  if (state.result != 0 && output && outputSize > state.reason.size()) {
    state.reason.copy(output, state.reason.size());
    output[state.reason.size()] = '\0';
  }
  return state.result;
}

inline int FakeUnlhaGetRunning() {
  CFakeUnlhaState& state = FakeUnlhaState();
  if (state.busyAnswers == 0) return 0;
  --state.busyAnswers;
  return 1;
}

class CFakeLibrary final : public ISharedLibrary {
 public:
  CFakeLibrary() { FakeUnlhaState() = CFakeUnlhaState(); }

  bool Open(const std::string& path, std::string& error) override {
    Close();
    ++m_nOpenCalls;
    m_strPath = path;
    if (!m_bOpens) {
      error = "cannot open";
      return false;
    }
    ++m_nOpened;
    m_bOpen = true;
    return true;
  }
  void* Symbol(const char* name) override {
    if (!m_bOpen) return nullptr;
    if (m_bUnlha && std::string(name) == "Unlha") return reinterpret_cast<void*>(&FakeUnlha);
    if (m_bGetRunning && std::string(name) == "UnlhaGetRunning") return reinterpret_cast<void*>(&FakeUnlhaGetRunning);
    return nullptr;
  }
  void Close() override {
    if (!m_bOpen) return;
    m_bOpen = false;
    ++m_nCloses;
  }

  bool m_bOpens = true;
  bool m_bUnlha = true;
  bool m_bGetRunning = true;
  int m_nOpenCalls = 0;
  int m_nOpened = 0;
  int m_nCloses = 0;
  std::string m_strPath;

 private:
  bool m_bOpen = false;
};

}  // namespace ostrivane::test
