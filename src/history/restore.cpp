#include "history/restore.h"

#include "core/forbidden_chars.h"
#include "core/lexical_path.h"
#include "core/text.h"
#include "history/store_ops.h"
#include "platform/file_ops.h"

namespace ostrivane {

ERestoreSource RestoreSourceOf(const CCopyDirInfo& item) {
  if (!item.m_prm.m_bDiff) return ERestoreSource::kNoGenerations;
  return item.m_prm.m_bPack ? ERestoreSource::kPacked : ERestoreSource::kStore;
}

bool ResolveStoreRoot(const CCopyDirInfo& item, CTokenExpander& tokens, std::string& root, std::string& message) {
  std::string src = item.m_strSrcDir;
  tokens.ExpandTokens(src, {.src = item.m_strSrcDir, .dst = item.m_strDstDir, .fullPath = true});
  root = item.m_strDstDir;
  tokens.ExpandTokens(root, {.src = src, .dst = item.m_strDstDir, .fullPath = true});
  StripTrailingBackslash(root);
  message = CheckForbiddenChars(EForbiddenField::kDestFolder, root);
  return message.empty();
}

bool OpenForRestore(CDiffStore& store, const std::string& root, CDiffEnv& env) {
  // Restore keeps no maximum: it never saves.
  return store.Open(root, std::string(), 999, env);
}

namespace {

// True when folder is root itself or lies inside one of its generations, links
// followed on both sides.
bool InsideStore(const std::string& root, const std::string& folder) {
  std::string store, target;
  if (!ResolvedPath(root, store) || !ResolvedPath(folder, target)) return false;
  if (target == store) return true;
  if (target.compare(0, store.size() + 1, store + "/") != 0) return false;
  const std::string below = target.substr(store.size() + 1);
  int32_t number = 0;
  return ParseGenerationName(below.substr(0, below.find('/')), number);
}

// True when folder holds the store and rebuilding generations 0 to number there would
// reach it: a generation deletes the store or a folder above it, or lays files at its
// place. Such a rebuild deletes or changes the generations it reads; a folder that
// merely holds the store somewhere the generations never touch is restored into as any
// other.
bool ReachesStore(const CDiffStore& store, int32_t number, const std::string& folder) {
  std::string root, target;
  if (!ResolvedPath(store.Root(), root) || !ResolvedPath(folder, target)) return false;
  const std::string head = target == "/" ? target : target + "/";
  if (root.compare(0, head.size(), head) != 0) return false;
  const std::string rel = root.substr(head.size());
  for (int32_t i = 0; i <= number; ++i) {
    const CDiffGeneration* gen = store.Find(i);
    if (gen == nullptr) continue;
    for (const std::string& deleted : gen->m_index.m_deleted) {
      if (rel == deleted || rel.compare(0, deleted.size() + 1, deleted + "/") == 0) return true;
    }
    const std::string laid = JoinPath(JoinPath(store.Root(), GenerationName(i), kFileFolder), rel);
    if (PathKind(laid) != EPathKind::kNothing) return true;
  }
  return false;
}

}  // namespace

bool RestoreGeneration(CDiffStore& store, int32_t number, const std::string& folder, CDiffEnv& env,
                       std::string& message) {
  // "/." looks through a restore folder that is a link to a folder.
  if (folder.empty() || PathKind(folder + "/.") != EPathKind::kFolder) {
    message = kRestoreFolderInaccessible;
    return false;
  }
  if (InsideStore(store.Root(), folder) || ReachesStore(store, number, folder)) {
    message = kRestoreIntoStore;
    return false;
  }
  if (store.Find(number) == nullptr) {
    message = kChooseRestoreData;
    return false;
  }
  store.SetTarget(folder);
  return store.Rebuild(number + 1, env);
}

}  // namespace ostrivane
