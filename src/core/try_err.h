#pragma once
// The job exception and the texts with which the job's boundaries show failures.
//
// A failure inside a job is reported once, as close to its cause as possible, and then
// unwinds as a CTryErr to a boundary that knows what to end. An empty CTryErr means the
// user has been told already (or chose to stop): the boundary just ends what it guards.
// One that carries a message was raised without telling anyone: the boundary shows it.
//
// Failures of the platform (out of memory, a failed file or document stream) are caught
// by the same boundaries and shown with a kind text, their own description, the name of
// the boundary and a line number.
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/message_host.h"

namespace ostrivane {

class CTryErr {
 public:
  // Empty: the failure has been reported already; just unwind.
  CTryErr() = default;
  // A message for the user; append != 0 asks the catcher that turns the exception into an
  // error text to add a detail line (the system's error text or a failure description).
  CTryErr(std::string message, int append)
      : m_bMessage(true), m_strMessage(std::move(message)), m_nAppend(append) {}
  CTryErr(const CTryErr&) = default;
  CTryErr& operator=(const CTryErr&) = default;

  // Shows the message with the information icon and an OK button; nothing when the
  // exception carries no message.
  void Show(IMessageHost& host) const;

  bool m_bMessage = false;
  std::string m_strMessage;
  int m_nAppend = 0;
};

// A file could not be read, written, opened or found.
class CFileFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A settings document or the defaults file could not be read or written as a document
// (a broken or truncated stream).
class CArchiveFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class EFailureKind { kMemory, kFile, kArchive, kOther };

// The kinds are matched in the order memory, file, archive, other. The standard library's
// own file failures (file system and stream errors) count as file failures.
EFailureKind FailureKindOf(const std::exception& failure);
// "メモリ不足", "ﾌｧｲﾙｱｸｾｽ異常", "ｱｰｶｲﾌﾞ異常" or "例外発生".
const char* FailureKindText(EFailureKind kind);

// The failure's own description cut to at most 100 characters (never inside a
// character); empty when it gives none.
std::string FailureDescription(const std::exception& failure);

// A boundary that shows platform failures: its module name and line number.
struct CFailureBoundary {
  const char* m_szModule;
  int m_nLine;
};
// The worker thread around the whole run.
inline constexpr CFailureBoundary kBoundaryEnumFileDlg{"D_EnumFileDlg", 148};
// One pass over one copy item.
inline constexpr CFailureBoundary kBoundaryCopyInfo{"DAT_COPYINFO", 1791};
// Loading and saving the settings document and the defaults file.
inline constexpr CFailureBoundary kBoundaryQuorvelinDoc{"QuorvelinDoc", 174};

// "%s\n%s\n%s(%d)": kind text, description, module name, line number.
std::string PlatformFailureText(const std::exception& failure, const char* module, int line);
std::string PlatformFailureText(const std::exception& failure,
                                const CFailureBoundary& boundary);
// The same for whatever a catch (...) caught: an exception that is not a std::exception
// is "例外発生" with an empty description.
std::string PlatformFailureText(const std::exception_ptr& failure,
                                const CFailureBoundary& boundary);

}  // namespace ostrivane
