#include "engine/tree_ops.h"

#include <cerrno>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/copy_one_file.h"
#include "engine/folder_scan.h"
#include "platform/dir_reader.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

namespace ostrivane {
namespace {

constexpr int32_t kNoticePositions = 30000;

// The progress bar of a notice over a tree: one step per entry and one for the root.
class CTreeProgress {
 public:
  CTreeProgress(INotice* notice, const CFolder& tree) : m_pNotice(notice) {
    if (m_pNotice) m_pNotice->StartProgress(0, tree.CountEntries() + 1, kNoticePositions);
  }
  void Step() {
    if (m_pNotice) m_pNotice->StepProgress();
  }

 private:
  INotice* m_pNotice;
};

// The first folder of the tree that could not be read, or null.
const CFolder* FirstUnreadable(const CFolder& folder) {
  if (folder.m_bUnreadable) return &folder;
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    if (const CFolder* found = FirstUnreadable(folder.m_subFolders.GetAt(i))) return found;
  }
  return nullptr;
}

int DeleteEntry(const std::string& path, CTreeProgress& progress, std::string& error, IClock& clock) {
  if (!DeletePathEntry(path, error, clock)) return 0;
  progress.Step();
  return 1;
}

// Everything in folder, depth first, then the folder itself.
int DeleteFolder(CFolder& folder, CTreeProgress& progress, std::string& error, IClock& clock) {
  // Its entries can go only when its owner may write it; one that could not be listed
  // before may well be listed now. Where that is refused, the deletions below say why.
  static_cast<void>(GrantOwnerAccess(folder.m_strPath));
  if (folder.m_bUnreadable) ReadTreeRaw(folder, folder.m_strPath, folder.m_strRel, folder.m_strName, clock);
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    if (!DeleteFolder(folder.m_subFolders.GetAt(i), progress, error, clock)) return 0;
  }
  for (int i = 0; i < folder.m_subFiles.GetCount(); ++i) {
    const std::string path = JoinPath(folder.m_strPath, folder.m_subFiles.GetAt(i).m_strName);
    if (!DeleteEntry(path, progress, error, clock)) return 0;
  }
  return DeleteEntry(folder.m_strPath, progress, error, clock);
}

// A file or link to dst as a new file, with the times info holds. An existing file
// at dst is replaced safely: the previous one goes only once the copy has its name.
int CopyRecordedFile(const std::string& src, const std::string& dst, const CFileInfo& info, std::string& error,
                     CCopyBuffers& buffers, IClock& clock) {
  CCopyRequest req;
  req.src = src;
  req.dst = dst;
  CSplitPath split;
  split.Split(src);
  req.srcFolder = split.m_strParent;
  req.srcName = split.m_strLast;
  split.Split(dst);
  req.dstFolder = split.m_strParent;
  req.dstName = split.m_strLast;
  req.info = info;
  req.exists = PathKind(dst) != EPathKind::kNothing;
  req.mode = req.exists ? kOverwriteInPlace : kOverwriteNone;
  req.safe = req.exists;
  return CopyOneFile(req, error, buffers, clock);
}

int MakeFolder(const std::string& path, const std::string& root, std::string& error) {
  int failure = 0;
  if (CreateFolderPath(path, root, &failure)) return 1;
  error = StrPrintf("フォルダの作成に失敗\n%s\n%s", path.c_str(), SystemErrorText(failure).c_str());
  return 0;
}

class CTreeCopier {
 public:
  CTreeCopier(CTreeProgress& progress, const std::string& root, std::string& error, CCopyBuffers& buffers,
              IClock& clock)
      : m_progress(progress), m_strRoot(root), m_error(error), m_buffers(buffers), m_clock(clock) {}

  // The files of folder, then each sub-folder, into the existing folder dst.
  int CopyLevel(const CFolder& folder, const std::string& dst) {
    for (int i = 0; i < folder.m_subFiles.GetCount(); ++i) {
      const COneFile& file = folder.m_subFiles.GetAt(i);
      if (!CopyRecordedFile(JoinPath(folder.m_strPath, file.m_strName), JoinPath(dst, file.m_strName),
                            file.m_info, m_error, m_buffers, m_clock)) {
        return 0;
      }
      m_progress.Step();
    }
    for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
      const CFolder& sub = folder.m_subFolders.GetAt(i);
      const std::string target = JoinPath(dst, sub.m_strName);
      if (!MakeFolder(target, m_strRoot, m_error)) return 0;
      m_progress.Step();
      if (!CopyLevel(sub, target)) return 0;
    }
    return 1;
  }

 private:
  CTreeProgress& m_progress;
  const std::string& m_strRoot;
  std::string& m_error;
  CCopyBuffers& m_buffers;
  IClock& m_clock;
};

}  // namespace

bool ReadTreeRaw(CFolder& folder, const std::string& path, const std::string& rel, const std::string& name,
                 IClock& clock) {
  folder.ResetLists();
  folder.SetNames(path, rel, name);
  CDirReader reader;
  int error = 0;
  if (!reader.Open(path, clock, kListTotalMs, kListStepMs, &error)) {
    // A folder that is not there holds nothing for sure; anything else hides its entries.
    if (error != ENOENT) {
      folder.m_bUnreadable = 1;
      folder.m_bComplete = 0;
    }
    return false;
  }
  CDirEntry entry;
  while (reader.Next(entry)) {
    if (entry.kind == EEntryKind::kFolder) {
      folder.AddFolder(entry.name, CFileInfo::FromEntry(entry));
    } else if (entry.kind == EEntryKind::kOther) {
      folder.m_bComplete = 0;  // FIFOs, sockets and devices are not ours
    } else {
      folder.AddFile(entry.name, CFileInfo::FromEntry(entry));
    }
  }
  bool read = !reader.Failed();
  if (!read) {
    folder.m_bUnreadable = 1;
    folder.m_bComplete = 0;
  }
  reader.Close();
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    CFolder& sub = folder.m_subFolders.GetAt(i);
    read = ReadTreeRaw(sub, JoinPath(path, sub.m_strName), JoinPath(rel, sub.m_strName), sub.m_strName, clock) &&
           read;
  }
  return read;
}

int DeleteTree(INotice* notice, const std::string& path, std::string& error, IClock& clock) {
  error.clear();
  // The full form has no trailing "/", which would let a link to a folder pass for the
  // folder itself.
  CSplitPath split;
  const std::string full = split.Split(path);
  switch (PathKind(full)) {
    case EPathKind::kNotFolder:
      return DeletePathEntry(full, error, clock);
    case EPathKind::kFolder: {
      CFolder tree;
      ReadTreeRaw(tree, full, "", split.m_strLast, clock);
      CTreeProgress progress(notice, tree);
      return DeleteFolder(tree, progress, error, clock);
    }
    default:
      error = StrPrintf("削除ファイルが認識出来ません\n%s", path.c_str());
      return 0;
  }
}

int CopyFileByPath(const std::string& src, const std::string& dst, std::string& error, CCopyBuffers& buffers,
                   IClock& clock) {
  error.clear();
  CDirEntry entry;
  // A network file system may answer late: look again for a while.
  if (!RetryFor(clock, kListStepMs, kListTotalMs, [&](int& failure) { return StatEntry(src, entry, &failure); })) {
    error = StrPrintf("ファイルにアクセス出来ません\n%s", src.c_str());
    return 0;
  }
  // A folder (also "." or "..") or a FIFO, socket or device is no file to copy.
  if (entry.kind != EEntryKind::kFile && entry.kind != EEntryKind::kLink) {
    error = StrPrintf("アクセスしたファイルはファイル属性を持ちません\n%s", src.c_str());
    return 0;
  }
  return CopyRecordedFile(src, dst, CFileInfo::FromEntry(entry), error, buffers, clock);
}

int CopyTree(INotice* notice, const std::string& src, const std::string& dst, std::string& error,
             CCopyBuffers& buffers, IClock& clock) {
  error.clear();
  CSplitPath split;
  const std::string full = split.Split(src);
  switch (PathKind(full)) {
    case EPathKind::kNotFolder: {
      CSplitPath target;
      target.Split(dst);
      if (!MakeFolder(target.m_strParent, target.m_strParent, error)) return 0;
      return CopyFileByPath(full, target.m_strFull, error, buffers, clock);
    }
    case EPathKind::kFolder: {
      CFolder tree;
      ReadTreeRaw(tree, full, "", split.m_strLast, clock);
      // Half a tree is no copy of it: nothing is copied when a folder cannot be read.
      if (const CFolder* unreadable = FirstUnreadable(tree)) {
        error = StrPrintf("コピー元ファイルが認識出来ません\n%s", unreadable->m_strPath.c_str());
        return 0;
      }
      CTreeProgress progress(notice, tree);
      if (!MakeFolder(dst, dst, error)) return 0;
      progress.Step();
      return CTreeCopier(progress, dst, error, buffers, clock).CopyLevel(tree, dst);
    }
    default:
      error = StrPrintf("コピー元ファイルが認識出来ません\n%s", src.c_str());
      return 0;
  }
}

}  // namespace ostrivane
