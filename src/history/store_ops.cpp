/*
 * Single tries at deleting and copying for the generation store. Each returns true when the work
 * is done or there was nothing to do; otherwise it fills message and leaves asking and retrying to
 * the caller. ParentsAreFolders guards the deletions below a root.
 */
#include "history/store_ops.h"

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/tree_ops.h"
#include "platform/file_ops.h"

namespace ostrivane {

bool ParentsAreFolders(const std::string& root, const std::string& rel) {
  // For rel "a/b/c" this checks root/a and root/a/b but not the last entry; a rel without a slash
  // passes unchecked.
  for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
    if (PathKind(JoinPath(root, rel.substr(0, slash))) != EPathKind::kFolder) return false;
  }
  return true;
}

bool RemoveBelow(const std::string& root, const std::string& rel, const char* format, CDiffEnv& env,
                 std::string& message) {
  const std::string path = JoinPath(root, rel);
  // The parents come first: a link among them could lead the deletion out of root.
  if (!ParentsAreFolders(root, rel) || PathKind(path) == EPathKind::kNothing) return true;
  std::string error;
  if (DeleteTree(env.notice, path, error, env.clock)) return true;
  message = StrPrintf(format, path.c_str(), error.c_str());
  return false;
}

bool LayTree(const std::string& from, const std::string& into, CDiffEnv& env, std::string& message) {
  if (PathKind(from) == EPathKind::kNothing) return true;
  std::string error;
  if (CopyTree(env.notice, from, into, error, env.buffers, env.clock)) return true;
  message = StrPrintf(kCopyFailed, error.c_str());
  return false;
}

bool RemoveFolder(const std::string& folder, CDiffEnv& env, std::string& message) {
  if (PathKind(folder) == EPathKind::kNothing) return true;
  std::string error;
  if (DeleteTree(env.notice, folder, error, env.clock)) return true;
  message = StrPrintf(kFolderDeleteFailed, folder.c_str(), error.c_str());
  return false;
}

}  // namespace ostrivane
