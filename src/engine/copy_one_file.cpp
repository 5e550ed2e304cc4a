#include "engine/copy_one_file.h"

#include <cerrno>
#include <utility>

#include "core/str_format.h"
#include "core/try_err.h"
#include "platform/dir_reader.h"
#include "platform/file_attributes.h"
#include "platform/shell_move.h"
#include "platform/split_path.h"
#include "platform/system_error.h"
#include "platform/trash.h"

// The order of a copy. The new contents never go under the destination name N until
// they are complete, verified and have their times and attributes:
//
//   1. Check: the source M must be a file or a link; an entry under N must be a regular
//      file (or, when a link is copied, a link) and not M itself under another name.
//      A name the scan did not find is looked at only when the rename of step 3 finds
//      it taken, which never replaces anything.
//   2. The new copy under the aside name B (the first free one in N's folder, created
//      exclusively and written through the descriptor of its creation): contents and
//      times, the verification, the attributes.
//      Overwriting in place (mode 1 without safe overwrite, a file that exists) makes
//      no new file: the previous file is renamed to B, rewritten there and renamed
//      back to N (rewritten under N where the folder takes no rename); a link is never
//      written in place.
//   3. Place it: a new file (or mode 0, or a file that went since the scan) renames B
//      to N, never replacing an entry. An
//      existing file is swapped with B in one step, so N is never without a complete
//      file: then mode 1 deletes the previous file (now under B), mode 2 sends it to the
//      trash under its own name and path, mode 3 moves it to O. Where the file system
//      cannot swap two names, single renames do it: mode 1 renames N aside to A, B to
//      N and deletes A; modes 2 and 3 move the previous file away from N, then rename
//      B to N.
//   4. Moving: the source is deleted.
//
// What a failure leaves (a clean-up never deletes the previous file):
//
// | Failed step                                  | N holds           | Also left behind                      |
// |----------------------------------------------|-------------------|---------------------------------------|
// | 1 check (M gone or a folder, N a folder...)  | what it held      | nothing                               |
// | 2 new copy under B: copy, verify, attributes | what it held      | nothing (B deleted)                   |
// | 2 in place: the copy                         | nothing           | nothing (the partial file deleted)    |
// | 2 in place: the copy, B back to N            | nothing           | under B the previous file (no source) |
// |                                              |                   | or the complete new contents          |
// | 2 in place: killed while writing             | nothing           | the partial file under B              |
// | 2 in place: verify, attributes               | the new copy      | nothing                               |
// | 3 new file: B to N (a file appeared at N)    | what appeared     | nothing (B deleted)                   |
// | 3 the swap of B and N                        | the previous file | nothing (B deleted)                   |
// | 3 mode 1: deleting the previous file         | the new copy      | the previous file under B             |
// | 3 modes 2, 3: to the trash or to O           | the previous file | the new copy under B (swapped back)   |
// | 3 modes 2, 3: ... and the swap back          | the new copy      | the previous file under B             |
// | 3 no swap, mode 1: N to A                    | the previous file | nothing (B deleted)                   |
// | 3 no swap, mode 1: B to N                    | the previous file | nothing (A back to N, B deleted)      |
// | 3 no swap, mode 1: B to N, A back to N       | nothing           | the previous under A, the new under B |
// | 3 no swap, mode 1: deleting A                | the new copy      | the previous file under A             |
// | 3 no swap, modes 2, 3: trash or O            | the previous file | the new copy under B                  |
// | 3 no swap, modes 2, 3: B to N                | nothing           | the new copy under B, the previous    |
// |                                              |                   | in the trash or under O               |
// | 4 deleting the source                        | the new copy      | the source M                          |

namespace ostrivane {
namespace {

constexpr const char kRenameFormat[] = "ﾌｧｲﾙ名変更が出来ない\n%s\n→ %s";
constexpr const char kMoveFormat[] = "ﾌｧｲﾙ移動できない\n%s → %s";
constexpr const char kTrashFormat[] = "ゴミ箱へ移動できない\n%s";
constexpr const char kDeleteFormat[] = "ﾌｧｲﾙ削除が出来ない\n%s\n%s";

// The Windows attribute bits the attribute setting rules, lowest first: read-only,
// hidden, system, volume label, folder, archive.
constexpr int32_t kSetAttrBits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};

// A message followed by the system's error text of error on the next line.
std::string WithSystemText(const std::string& message, int error) {
  return message + "\n" + SystemErrorText(error);
}

std::string OpenFailure(const std::string& path, int error) {
  return StrPrintf(kOpenFailedFormat, path.c_str()) + "\n" + FileFailureDescription(error);
}

std::string RenameFailure(const std::string& from, const std::string& to, int error) {
  return WithSystemText(StrPrintf(kRenameFormat, from.c_str(), to.c_str()), error);
}

// Why an entry of this kind cannot be copied, or be replaced by a copy.
int RefusalOfKind(EEntryKind kind) {
  switch (kind) {
    case EEntryKind::kFolder:
      return EISDIR;
    case EEntryKind::kLink:
      return ELOOP;
    default:
      return ENOTSUP;
  }
}

// One run of CopyOneFile: the request, what has been made so far, and the steps.
class CSingleCopy {
 public:
  CSingleCopy(const CCopyRequest& req, std::string& error, CCopyBuffers& buffers, IClock& clock,
              const CRenameOps& ops)
      : m_req(req), m_error(error), m_buffers(buffers), m_clock(clock), m_ops(ops) {}

  int Run() {
    m_error.clear();
    if (!CheckEntries()) return 0;
    if (InPlace()) return CopyInPlace() && DeleteSource() ? 1 : 0;
    if (!MakeNewCopy()) {
      DropNewCopy();
      return 0;
    }
    return PlaceNewCopy() && DeleteSource() ? 1 : 0;
  }

 private:
  const std::string& M() const { return m_req.src; }
  const std::string& N() const { return m_req.dst; }
  // An existing file is replaced; one that went since the scan leaves nothing to
  // replace, and the copy lands as a new file.
  bool Replacing() const { return m_req.exists && m_req.mode != kOverwriteNone && m_bTargetFound; }
  bool InPlace() const { return Replacing() && m_req.mode == kOverwriteInPlace && !m_req.safe && !m_bLink; }

  bool Fail(std::string text) {
    m_error = std::move(text);
    return false;
  }

  bool CheckEntries() {
    EEntryKind kind = EEntryKind::kOther;
    int error = 0;
    // A look before any open: a device that took the source's place is never opened.
    if (!ExamineEntry(M(), kind, m_source, &error)) return Fail(OpenFailure(M(), error));
    if (kind != EEntryKind::kFile && kind != EEntryKind::kLink) return Fail(OpenFailure(M(), RefusalOfKind(kind)));
    m_bLink = kind == EEntryKind::kLink;
    // A name the scan did not find is never replaced, whatever stands there by now: the
    // new copy takes it by a rename that fails on any entry (RenameNewCopy then says why).
    return !m_req.exists || CheckTarget();
  }

  // The entry under N, when there is one, must be one the copy may replace.
  bool CheckTarget() {
    EEntryKind kind = EEntryKind::kOther;
    CFileIdentity target;
    if (!ExamineEntry(N(), kind, target)) return true;  // nothing there
    m_bTargetFound = true;
    // A link under N is replaced only by a link: nothing is ever written through one.
    const bool fits = kind == EEntryKind::kFile || (m_bLink && kind == EEntryKind::kLink);
    if (!fits) return Fail(OpenFailure(N(), RefusalOfKind(kind)));
    // The same folder reached twice, or a hard link: the copy would replace (and a move
    // would then delete) the very file it reads.
    if (SameIdentity(m_source, target)) return Fail(OpenFailure(N(), EBUSY));
    return true;
  }

  CCopyTimes Times() const {
    return CCopyTimes{m_req.info.m_ftCreate, m_req.info.m_ftWrite, m_req.info.m_ftAccess};
  }

  std::string AsideFolder() const {
    if (!m_req.dstFolder.empty()) return m_req.dstFolder;
    CSplitPath split;
    split.Split(N());
    return split.m_strParent;
  }

  std::string AsideBase() const {
    if (!m_req.dstName.empty()) return m_req.dstName;
    CSplitPath split;
    split.Split(N());
    return split.m_strLast;
  }

  // Every write gives a file the time of the write, so a file cut and rewritten under
  // N by a copy that is killed half-way would look newer than its source, and no later
  // run would copy it again. The previous file therefore steps aside while it is
  // rewritten and takes its name back only once it is complete with the source's
  // times: killed half-way, N is missing and the next run copies it anew. It stays the
  // same file (its links, its owner). Where the folder takes no rename (only the file
  // may be written), it is rewritten under N.
  bool CopyInPlace() {
    CCopySource source;
    if (!OpenSource(source)) return false;  // nothing renamed yet
    const std::string aside = BackupName(AsideFolder(), AsideBase());
    const bool moved = m_ops.m_fnRename(N(), aside, nullptr);
    const bool written = Rewrite(source, moved ? aside : N());
    // Also the previous file, untouched, when it could not be opened for writing.
    int failure = 0;
    if (moved && PathKind(aside) != EPathKind::kNothing && !m_ops.m_fnRename(aside, N(), &failure)) {
      return Fail(RenameFailure(aside, N(), failure));
    }
    return written && Verify(N()) && SetAttributes(N());
  }

  // Writes the source into the existing file at path, N or its aside name; the
  // messages name N, the only name the user knows. A failure once writing has begun
  // deletes the partial file.
  bool Rewrite(CCopySource& source, const std::string& path) {
    CFileHandle out;
    int failure = 0;
    const EOpenResult opened = OpenCopyDestination(out, path, source.Identity(), kCopyOpenTimeoutMs, m_clock, &failure);
    if (opened != EOpenResult::kOpened) {
      return Fail(OpenFailure(N(), opened == EOpenResult::kFailed ? failure : ENOENT));
    }
    if (CopyOpenFile(source, out, N(), Times(), m_error, m_buffers, nullptr, m_req.progress)) return true;
    out.Close();
    DeleteQuietly(path);
    return false;
  }

  bool OpenSource(CCopySource& source) {
    if (m_buffers.WorkSize() == 0) return Fail(FileFailureDescription(ENOMEM));
    int failure = 0;
    if (!source.Open(M(), m_error, m_clock, &failure)) {
      // The open says nothing when the source or its folder is not there (any more).
      if (m_error.empty()) m_error = OpenFailure(M(), failure);
      return false;
    }
    m_status = source.Status();
    return true;
  }

  // The source is opened first, so a source that cannot be read leaves no aside file;
  // the aside file, created exclusively, is written through the descriptor of its
  // creation. Being new, it cannot be the source or anything reached through a link.
  bool MakeNewCopy() {
    if (m_bLink) return MakeLinkCopy();
    CCopySource source;
    if (!OpenSource(source)) return false;
    CFileHandle out;
    int failure = 0;
    if (!CreateBackupFile(AsideFolder(), AsideBase(), m_strNew, out, &failure)) {
      m_strNew.clear();
      return Fail(OpenFailure(N(), failure));
    }
    if (!CopyOpenFile(source, out, m_strNew, Times(), m_error, m_buffers, nullptr, m_req.progress)) return false;
    source.Close();
    return Verify(m_strNew) && SetAttributes(m_strNew);
  }

  // A link has no contents to read back and no attributes of its own: its text is
  // written by one call.
  bool MakeLinkCopy() {
    constexpr int kTries = 3;
    for (int attempt = 0; attempt < kTries; ++attempt) {
      const std::string aside = BackupName(AsideFolder(), AsideBase());
      int failure = 0;
      if (CopyLink(M(), aside, Times(), m_error, &failure)) {
        m_strNew = aside;
        return true;
      }
      if (failure != EEXIST) return false;  // taken since the look: look again
    }
    return false;
  }

  bool Verify(const std::string& copy) {
    if (!m_req.verify) return true;
    int openFailure = 0;
    try {
      VerifyCopy(M(), copy, m_buffers, m_clock, &openFailure);
      return true;
    } catch (const CTryErr& failure) {
      m_error = failure.m_strMessage;
      if (failure.m_nAppend) m_error += "\n" + SystemErrorText(openFailure);
    } catch (const CFileFailure& failure) {
      m_error = FailureDescription(failure);
    }
    return false;
  }

  // The source's attributes with the setting applied. Only read-only has a meaning
  // here; when it stays as the source has it, the copy keeps the source's exact
  // permission bits, which CopyFileData gave it.
  bool SetAttributes(const std::string& copy) {
    const int32_t source = m_status.m_nAttr;
    const int32_t wanted = m_req.setAttr != 0 ? ApplyAttributeSetting(source, m_req.setAttr) : source;
    if ((wanted & kAttrReadOnly) == (source & kAttrReadOnly)) return true;
    int failure = 0;
    return SetPermissionBits(copy, ModeWithAttributes(m_status.m_nMode, wanted), &failure) ||
           Fail(FileFailureDescription(failure));
  }

  // A copy's own leftover goes; should that fail, the error already set says what
  // went wrong first.
  void DeleteQuietly(const std::string& path) {
    std::string ignored;
    static_cast<void>(DeletePathEntry(path, ignored, m_clock));
  }

  // The new copy under B is given up: it never stays behind half made or unverified.
  void DropNewCopy() {
    if (m_strNew.empty() || PathKind(m_strNew) == EPathKind::kNothing) return;
    DeleteQuietly(m_strNew);
  }

  bool PlaceNewCopy() {
    if (!Replacing()) return RenameNewCopy();
    const std::string aside = m_strNew;
    int failure = 0;
    if (!m_ops.m_fnExchange(aside, N(), &failure)) {
      if (ExchangeUnsupported(failure)) {
        return m_req.mode == kOverwriteInPlace ? ReplaceByRenames() : MoveAwayThenRename();
      }
      DropNewCopy();
      return Fail(RenameFailure(aside, N(), failure));
    }
    // N holds the new copy, the aside name the previous file.
    m_strNew.clear();
    if (m_req.mode == kOverwriteInPlace) return DeletePrevious(aside);
    if (MovePreviousAway(aside)) return true;
    // Back to the previous file under its own name, the new copy beside it. Should even
    // that fail, N keeps the new copy and the previous file stays under the aside name.
    if (m_ops.m_fnExchange(aside, N(), nullptr)) m_strNew = aside;
    return false;
  }

  bool RenameNewCopy() {
    int failure = 0;
    if (m_ops.m_fnRename(m_strNew, N(), &failure)) {
      m_strNew.clear();
      return true;
    }
    // A name the scan did not find is taken: an entry no copy may replace (a folder, a
    // FIFO the scan leaves out, the source itself) is named as the check names it.
    if (failure != EEXIST || m_req.exists || CheckTarget()) Fail(RenameFailure(m_strNew, N(), failure));
    DropNewCopy();
    return false;
  }

  // Mode 1 where names cannot be swapped: the previous file aside to A, the new copy to
  // N, then A deleted.
  bool ReplaceByRenames() {
    const std::string previous = BackupName(AsideFolder(), AsideBase());
    int failure = 0;
    if (!m_ops.m_fnRename(N(), previous, &failure)) {
      Fail(RenameFailure(N(), previous, failure));
      DropNewCopy();
      return false;
    }
    if (!m_ops.m_fnRename(m_strNew, N(), &failure)) {
      Fail(RenameFailure(m_strNew, N(), failure));
      // Only once the previous file has its name back may the new copy go.
      if (m_ops.m_fnRename(previous, N(), nullptr)) DropNewCopy();
      return false;
    }
    m_strNew.clear();
    return DeletePrevious(previous);
  }

  // Modes 2 and 3 where names cannot be swapped: the previous file leaves N, then the
  // new copy takes its name.
  bool MoveAwayThenRename() {
    if (!MovePreviousAway(N())) return false;
    int failure = 0;
    if (!m_ops.m_fnRename(m_strNew, N(), &failure)) return Fail(RenameFailure(m_strNew, N(), failure));
    m_strNew.clear();
    return true;
  }

  bool DeletePrevious(const std::string& previous) {
    std::string text;
    if (DeletePathEntry(previous, text, m_clock)) return true;
    return Fail(StrPrintf(kDeleteFormat, previous.c_str(), text.c_str()));
  }

  // The previous file, at previous, to the trash (remembered under N, so that it is
  // restored under its own name) or to the move-aside path O.
  bool MovePreviousAway(const std::string& previous) {
    int error = 0;
    if (m_req.mode == kOverwriteMoveAside) {
      if (ShellMove(previous, m_req.moveAside, m_clock, &error)) return true;
      return Fail(WithSystemText(StrPrintf(kMoveFormat, N().c_str(), m_req.moveAside.c_str()), error));
    }
    if (SendToRecycleBin(previous, m_clock, &error, N())) return true;
    return Fail(WithSystemText(StrPrintf(kTrashFormat, N().c_str()), error));
  }

  bool DeleteSource() {
    if (!m_req.move) return true;
    std::string text;
    if (DeletePathEntry(M(), text, m_clock)) return true;
    return Fail(StrPrintf(kDeleteFormat, M().c_str(), text.c_str()));
  }

  const CCopyRequest& m_req;
  std::string& m_error;
  CCopyBuffers& m_buffers;
  IClock& m_clock;
  const CRenameOps& m_ops;
  CFileIdentity m_source;       // M as the check found it
  bool m_bLink = false;         // the source is a symbolic link, copied as one
  bool m_bTargetFound = false;  // an entry is under N
  CSourceStatus m_status;       // the source as the copy found it
  std::string m_strNew;         // B while it holds the new copy
};

}  // namespace

int CopyOneFile(const CCopyRequest& req, std::string& error, CCopyBuffers& buffers, IClock& clock,
                const CRenameOps& ops) {
  return CSingleCopy(req, error, buffers, clock, ops).Run();
}

int32_t ApplyAttributeSetting(int32_t attrCode, int32_t setAttr) {
  int32_t result = attrCode | kAttrBase;
  for (const int32_t windowsBit : kSetAttrBits) {
    const int32_t bit = windowsBit << 1;
    if (setAttr & (bit << 8)) continue;  // left as the source has it
    if (setAttr & bit) {
      result |= bit;
    } else {
      result &= ~bit;
    }
  }
  return result;
}

}  // namespace ostrivane
