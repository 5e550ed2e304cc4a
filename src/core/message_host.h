#pragma once
// The one way the lower layers show a message to a person. The desktop program
// answers with a message box, the CLI on the terminal, the tests with a recorder.
// Nothing below the front ends ever prints or opens a window itself.
#include <string>

namespace ostrivane {

enum class EMsgIcon { kNone, kError, kWarning, kQuestion, kInformation };
enum class EMsgButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class EMsgAnswer { kOk, kCancel, kYes, kNo };

class IMessageHost {
 public:
  virtual ~IMessageHost() = default;
  virtual EMsgAnswer ShowMessage(const std::string& text, EMsgIcon icon, EMsgButtons buttons) = 0;
};

}  // namespace ostrivane
