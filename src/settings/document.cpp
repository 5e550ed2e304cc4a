#include "settings/document.h"

#include <exception>

#include "core/str_format.h"
#include "core/try_err.h"
#include "platform/file_io.h"
#include "platform/system_error.h"
#include "settings/archive_stream.h"
#include "settings/copy_list_io.h"

namespace ostrivane {
namespace {

// What the user sees when a document ends before its layout is complete, or holds a
// text or count that cannot be right: the file is not a settings document we can use.
constexpr const char* kMsgUnexpectedFormat = "予期しないファイル形式です。";

constexpr int kOldestVersion = 5;
// From this version on the date-time of the last completed run is stored.
constexpr int kLastRunSince = 6;

std::string CannotOpenText(const std::string& path, int error) {
  return StrPrintf("%s\n%s", path.c_str(), SystemErrorText(error).c_str());
}

}  // namespace

// The reset that comes before New and Open. At the first reset of the process the
// program also loads the plug-ins, reads the defaults file (CDefaultsFile::Read) and
// sets the edit copy from the favourite; those belong to the start-up, which owns the
// plug-in table, the defaults and the edit copy, and does them before it opens the
// first document.
void CQuorvelinDoc::ResetContents() {
  m_dtLastRun = CDateTime();
  m_dtLastRun.SetInvalid();
  m_list.Reset();
}

void CQuorvelinDoc::OnNewDocument() {
  ResetContents();
  m_path.Clear();
  m_bModified = false;
}

EDocOpenResult CQuorvelinDoc::OnOpenDocument(const std::string& path, std::string& message) {
  message.clear();
  std::string bytes;
  int error = 0;
  // A file that cannot be read at all leaves the open document as it was. Only a
  // regular file is read: a FIFO would wait forever and a device may never end.
  if (!ReadRegularFile(path, bytes, &error)) {
    message = CannotOpenText(path, error);
    return EDocOpenResult::kNotOpened;
  }
  if (!ReadFrom(bytes, message)) return EDocOpenResult::kRejected;
  m_path.Split(path);
  m_bModified = false;
  return EDocOpenResult::kOpened;
}

bool CQuorvelinDoc::OnSaveDocument(const std::string& path, std::string& error) {
  error.clear();
  std::string bytes;
  try {
    bytes = Serialize();
  } catch (const std::exception& failure) {
    error = PlatformFailureText(failure, kBoundaryQuorvelinDoc);
    return false;
  }
  int code = 0;
  if (!WriteFileAtomically(path, bytes, &code, ELinkAtPath::kFollow)) {
    error = CannotOpenText(path, code);
    return false;
  }
  m_path.Split(std::string(path));  // a copy: path may be m_path's own text
  m_bModified = false;
  return true;
}

std::string CQuorvelinDoc::Serialize() const {
  CArchiveWriter out;
  out.WriteString(kMagic);
  out.WriteInt32(kVersion);
  // Written also when no run has completed yet (then it is invalid).
  out.WriteDateTime(m_dtLastRun);
  WriteCopyList(out, m_list);
  return out.Bytes();
}

bool CQuorvelinDoc::ReadFrom(const std::string& bytes, std::string& message) {
  message.clear();
  ResetContents();
  // An empty file is an empty document, as the reset left it.
  if (bytes.empty()) return true;
  try {
    CArchiveReader in(bytes);
    // Both are read before either is checked; the version counts as read even when the
    // file is then refused.
    const std::string magic = in.ReadString();
    const int32_t version = in.ReadInt32();
    m_nReadVersion = version;
    if (magic != kMagic) {
      message = kMsgCannotRead;
    } else if (version < kOldestVersion || version > kVersion) {
      message = kMsgBadVersion;
    } else {
      if (version >= kLastRunSince) m_dtLastRun = in.ReadDateTime();
      ReadCopyList(in, m_list, version, m_pPlugins);
      return true;
    }
  } catch (const CArchiveFailure&) {
    message = kMsgUnexpectedFormat;
  } catch (const std::exception& failure) {
    message = PlatformFailureText(failure, kBoundaryQuorvelinDoc);
  }
  OnNewDocument();
  return false;
}

}  // namespace ostrivane
