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

}  // namespace ostrivane::cli
