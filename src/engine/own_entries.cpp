#include "engine/own_entries.h"

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/copy_one_file.h"
#include "engine/deletion_notes.h"
#include "engine/folder_scan.h"
#include "engine/item_run.h"
#include "engine/report_error.h"
#include "engine/run_context.h"
#include "engine/tokens.h"
#include "platform/file_ops.h"
#include "platform/split_path.h"
#include "platform/system_error.h"
#include "platform/trash.h"

namespace ostrivane {
namespace {

constexpr char kLeftoverLog[] = "※ 中断されたコピーの残りを削除:%s";
constexpr char kLeftoverFailedLog[] = "※ 中断されたコピーの残りを削除できません:%s\n%s";
constexpr char kLeftoverFailedPrompt[] = "中断されたコピーの残りを削除できません\n%s\n%s";

void NoteIdentity(CItemRun& run, const std::string& path) {
  CFileIdentity identity;
  // "/." looks through a link: a folder the user chose may be one.
  if (!path.empty() && IdentityOfPath(path + "/.", identity)) run.m_ownEntries.push_back(identity);
}

bool IsToSide(const CItemRun& run, const CFolder& folder) {
  return !run.m_strToWork.empty() && CoversRel(run.m_strToWork, folder.m_strPath);
}

bool IsAsideFile(const CDirEntry& entry) { return entry.kind != EEntryKind::kFolder && IsAsideName(entry.name); }

// The name an aside file stands in for: what follows "B<n>#@_".
std::string OwnName(const std::string& asidePath) {
  const std::string asideName = LastComponent(asidePath);
  return JoinPath(ParentPath(asidePath), asideName.substr(asideName.find("#@_") + 3));
}

}  // namespace

bool IsAsideName(std::string_view name) {
  if (name.size() < 5 || name[0] != 'B') return false;
  size_t i = 1;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  return i > 1 && name.substr(i, 3) == "#@_";
}

std::string MoveAsideRoot(const CItemRun& run) {
  const CCopyDirInfo& item = *run.m_pItem;
  std::string path = run.Prm().m_strMoveDir;
  CTokenExpander* tokens = run.m_pRun != nullptr ? run.m_pRun->m_pTokens : nullptr;
  if (tokens != nullptr) {
    tokens->ExpandTokens(path, {.src = item.m_strSrcDir, .dst = item.m_strDstDir, .fullPath = true});
  } else {
    path = FullPathName(path);
  }
  return path;
}

void NoteOwnEntries(CItemRun& run) {
  run.m_ownEntries.clear();
  run.m_leftovers.clear();
  const CCopyDirInfo& item = *run.m_pItem;
  for (const std::string* root : {&run.m_strToWork, &run.m_strFromWork}) {
    for (const std::string& trash : TopdirTrashFoldersOf(*root)) NoteIdentity(run, trash);
  }
  if (run.Prm().m_nOverwriteMode == kOverwriteMoveAside) NoteIdentity(run, MoveAsideRoot(run));
  NoteIdentity(run, item.m_strPacWork);
  NoteIdentity(run, item.m_strDiffWork);
  CFileIdentity log;
  if (run.m_log.LoggingOn() && run.m_log.Identity(log)) run.m_ownEntries.push_back(log);
  if (run.m_pRun != nullptr && run.m_pRun->m_bHasDocument) run.m_ownEntries.push_back(run.m_pRun->m_document);
}

bool IsProgramEntry(const CItemRun& run, const CDirEntry& entry) {
  if (IsAsideFile(entry)) return true;
  for (const CFileIdentity& own : run.m_ownEntries) {
    if (own.m_ino == entry.inode && own.m_dev == entry.device) return true;
  }
  return false;
}

bool IsOwnEntry(CItemRun& run, const CFolder& folder, const CDirEntry& entry) {
  if (IsAsideFile(entry)) {
    if (IsToSide(run, folder)) run.m_leftovers.push_back(JoinPath(folder.m_strPath, entry.name));
    return true;
  }
  return IsProgramEntry(run, entry);
}

int RemoveLeftovers(CItemRun& run) {
  const bool test = run.m_pRun != nullptr && run.m_pRun->m_bTest;
  for (const std::string& path : run.m_leftovers) {
    // A copy killed while it rewrote a file in place leaves the only copy of the
    // previous file under the aside name, its own name missing: it stays until its own
    // name holds a file again (the next copy of it), so that nothing is lost should its
    // source be gone meanwhile. (A name cut short to fit makes no own name: it stays.)
    if (PathKind(OwnName(path)) == EPathKind::kNothing) continue;
    run.m_log.WriteLineF(kLeftoverLog, path.c_str());
    if (test) continue;
    for (;;) {
      std::string error;
      if (DeletePathEntry(path, error, run.m_clock)) break;
      const EErrorAnswer answer = ReportError(run, StrPrintf(kLeftoverFailedLog, path.c_str(), error.c_str()),
                                              StrPrintf(kLeftoverFailedPrompt, path.c_str(), error.c_str()));
      if (answer == EErrorAnswer::kRetry) continue;
      if (answer != EErrorAnswer::kContinue) return 0;
      ++run.m_count.m_nFailed;
      break;
    }
  }
  run.m_leftovers.clear();
  return 1;
}

}  // namespace ostrivane
