#pragma once
#include <map>
#include <string>
#include <vector>

namespace ostrivane::test {

struct CProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs a program with the given arguments, extra environment variables and standard
// input, and collects its output. The environment is the test's own plus extraEnv.
CProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& extraEnv = {},
                          const std::string& input = {});

// The built ostrivane-cli ($OSTRIVANE_BIN/ostrivane-cli).
std::string CliProgramPath();
CProgramResult RunCliProgram(const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& extraEnv = {},
                             const std::string& input = {});

}  // namespace ostrivane::test
