/*
 * Turns a caught exception into the text a boundary shows. The exception's dynamic type selects a
 * kind, the kind gives the first line, and the shortened what() text and the boundary's module and
 * line complete the message. The PlatformFailureText overloads all end in FailureText, so the
 * layout is set in one place. CTryErr does not derive from std::exception and shows its own
 * message through the host.
 */
#include "core/try_err.h"

#include <filesystem>
#include <ios>
#include <new>

#include "core/str_format.h"
#include "core/text.h"

namespace ostrivane {
namespace {

constexpr size_t kDescriptionChars = 100;

// Cuts text after its first maxChars characters.
std::string CutToChars(std::string_view text, size_t maxChars) {
  size_t pos = 0;
  for (size_t count = 0; count < maxChars && pos < text.size(); ++count) {
    // Counts characters, not bytes: 100 three-byte characters keep 300 bytes.
    pos += CharLengthAt(text, pos);
  }
  return std::string(text.substr(0, pos));
}

std::string FailureText(const char* kind, const std::string& description, const char* module,
                        int line) {
  // For kBoundaryCopyInfo the last line reads "DAT_COPYINFO(1791)"; a null module leaves just the
  // number in parentheses.
  return StrPrintf("%s\n%s\n%s(%d)", kind, description.c_str(), module ? module : "", line);
}

}  // namespace

void CTryErr::Show(IMessageHost& host) const {
  if (!m_bMessage) return;
  host.ShowMessage(m_strMessage, EMsgIcon::kInformation, EMsgButtons::kOk);
}

EFailureKind FailureKindOf(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return EFailureKind::kMemory;
  // CFileFailure and CArchiveFailure are siblings under std::runtime_error, so each is tested by
  // its own type; a plain std::runtime_error ends as kOther.
  if (dynamic_cast<const CFileFailure*>(&failure) ||
      dynamic_cast<const std::filesystem::filesystem_error*>(&failure) ||
      dynamic_cast<const std::ios_base::failure*>(&failure)) {
    return EFailureKind::kFile;
  }
  if (dynamic_cast<const CArchiveFailure*>(&failure)) return EFailureKind::kArchive;
  return EFailureKind::kOther;
}

const char* FailureKindText(EFailureKind kind) {
  switch (kind) {
    case EFailureKind::kMemory:
      return "メモリ不足";
    case EFailureKind::kFile:
      return "ﾌｧｲﾙｱｸｾｽ異常";
    case EFailureKind::kArchive:
      return "ｱｰｶｲﾌﾞ異常";
    case EFailureKind::kOther:
      break;
  }
  return "例外発生";
}

std::string FailureDescription(const std::exception& failure) {
  const char* what = failure.what();
  return what ? CutToChars(what, kDescriptionChars) : std::string();
}

std::string PlatformFailureText(const std::exception& failure, const char* module, int line) {
  return FailureText(FailureKindText(FailureKindOf(failure)), FailureDescription(failure), module,
                     line);
}

std::string PlatformFailureText(const std::exception& failure, const CFailureBoundary& boundary) {
  return PlatformFailureText(failure, boundary.m_szModule, boundary.m_nLine);
}

std::string PlatformFailureText(const std::exception_ptr& failure,
                                const CFailureBoundary& boundary) {
  try {
    // Rethrowing is the way to reach the object behind an exception_ptr, and doing so with a null
    // pointer is undefined. A null pointer and an exception not derived from std::exception both
    // fall through to the text below.
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return PlatformFailureText(e, boundary);
  } catch (...) {
  }
  return FailureText(FailureKindText(EFailureKind::kOther), std::string(), boundary.m_szModule,
                     boundary.m_nLine);
}

}  // namespace ostrivane
