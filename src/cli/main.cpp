/*
 * Passes the arguments after the program name to RunCli and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ostrivane::cli::RunCli(args, std::cout, std::cerr);
}
