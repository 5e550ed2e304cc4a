#include "cli/cli_app.h"

#include <ostream>

namespace ostrivane::cli {
namespace {

constexpr const char* kUsage =
    "Usage: ostrivane-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  --version        print the program's version\n"
    "  --help           print this help\n";

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    return args.empty() ? kExitRefused : kExitOk;
  }
  if (args[0] == "--version" || args[0] == "version") {
    out << "ostrivane-cli " << OSTRIVANE_VERSION << "\n";
    return kExitOk;
  }
  err << "ostrivane-cli: unknown command '" << args[0] << "' (see ostrivane-cli --help)\n";
  return kExitRefused;
}

}  // namespace ostrivane::cli
