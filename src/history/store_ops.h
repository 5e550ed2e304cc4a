#pragma once
// The file steps the generation store is made of, each one try that either succeeds or
// gives the message to report, and the store's messages.
#include <string>

#include "history/diff_env.h"

namespace ostrivane {

inline constexpr char kCopyFailed[] = "※ コピーに失敗:\n%s";
inline constexpr char kDeleteFailed[] = "※ 削除できません:%s\n%s";
inline constexpr char kFolderDeleteFailed[] = "※ フォルダが削除出来ません:%s\n%s";
inline constexpr char kRenameFailed[] = "※ ファイル名の変更が出来ません:%s\n%s";
// The root or an index cannot be read; an index is damaged; an index cannot be written.
inline constexpr char kStoreUnreadable[] = "世代管理情報が読み込めません\n%s\n%s";
inline constexpr char kIndexDamaged[] = "世代管理情報が壊れています\n%s\n%s";
inline constexpr char kIndexWriteFailed[] = "世代管理情報が書き込めません\n%s\n%s";

inline constexpr char kIndexName[] = "DELETE.DAT";
inline constexpr char kFileFolder[] = "FILE";

// True when every folder on the way from root to rel's entry is a real folder (no
// link, no file): an entry below anything else is not there to delete.
bool ParentsAreFolders(const std::string& root, const std::string& rel);

// Deletes root/rel with everything below it; nothing to do when it is not there. On
// failure message is format ("%s\n%s": the path, the reason).
bool RemoveBelow(const std::string& root, const std::string& rel, const char* format, CDiffEnv& env,
                 std::string& message);

// Lays the tree from over the folder into (made when missing), files of the same path
// replaced; a from that is not there lays nothing. On failure message is kCopyFailed.
bool LayTree(const std::string& from, const std::string& into, CDiffEnv& env, std::string& message);

// Deletes a whole folder of the store; kFolderDeleteFailed on failure.
bool RemoveFolder(const std::string& folder, CDiffEnv& env, std::string& message);

}  // namespace ostrivane
