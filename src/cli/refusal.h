#pragma once
// Why a command refuses to do what it was asked: bad arguments, an unreadable document,
// a document that cannot be written. The dispatcher prints the text and ends with the
// refused exit status; a command throws it before it has written anything.
#include <stdexcept>
#include <string>

namespace ostrivane::cli {

class CRefusal : public std::runtime_error {
 public:
  explicit CRefusal(const std::string& what) : std::runtime_error(what) {}
};

// The refusal texts of an argument a command does not take: one more than it takes, and
// an option it does not know. Both send the user to the help.
inline std::string Unexpected(const char* command, const std::string& arg) {
  return std::string(command) + ": unexpected argument '" + arg + "' (see ostrivane-cli --help)";
}
inline std::string UnknownOption(const char* command, const std::string& arg) {
  return std::string(command) + ": unknown option '" + arg + "' (see ostrivane-cli --help)";
}

}  // namespace ostrivane::cli
