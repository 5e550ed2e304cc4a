#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace ostrivane::test {

struct CProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// A program started with pipes for its three standard streams, for tests that act
// while it runs: wait until it has printed something, then send it a signal. The
// environment is the test's own plus extraEnv.
class CRunningProgram {
 public:
  // errPipeBytes, when not 0, sizes the pipe of standard error (at least a page): a
  // program that writes more than was read then blocks until the test reads on.
  CRunningProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extraEnv = {}, const std::string& input = {},
                  int errPipeBytes = 0);
  ~CRunningProgram();  // a program still running is killed
  CRunningProgram(const CRunningProgram&) = delete;
  CRunningProgram& operator=(const CRunningProgram&) = delete;

  bool Started() const { return m_pid > 0; }
  // Reads its output until standard error holds text; false when the output ended
  // first (or nothing came for a minute, so that a broken test cannot hang).
  bool WaitForErr(const std::string& text);
  void Signal(int signal) const;
  // Reads its output to the end and waits for it to exit.
  CProgramResult Finish();

 private:
  // Waits up to timeoutMs for the streams and moves what is ready; false on a timeout.
  bool Pump(int timeoutMs);
  void CloseInput();

  pid_t m_pid = -1;
  int m_in = -1, m_out = -1, m_err = -1;
  std::string m_input;
  size_t m_nWritten = 0;
  CProgramResult m_result;
};

// Runs a program with the given arguments, extra environment variables and standard
// input, and collects its output.
CProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& extraEnv = {},
                          const std::string& input = {});

// The built ostrivane-cli ($OSTRIVANE_BIN/ostrivane-cli).
std::string CliProgramPath();
CProgramResult RunCliProgram(const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extraEnv = {},
                             const std::string& input = {});

// Runs a program with its standard input, output and error on a new pseudo-terminal
// columns wide, as a person at a terminal would; out holds everything it wrote there
// (line ends as the terminal sends them, "\r\n"), err stays empty. Nothing is typed.
CProgramResult RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extraEnv, int columns);

}  // namespace ostrivane::test
