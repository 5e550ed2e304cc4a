#pragma once
// Restore: the generations an item has stored, and the state of one of them rebuilt
// into a folder the user names. It works on the store alone: the item's source and
// destination are only read, no copy runs, and the restore folder is not emptied first
// (the generations' files replace files of the same path there, their deletions delete
// there, everything else stays).
#include <cstdint>
#include <string>

#include "engine/tokens.h"
#include "history/diff_store.h"
#include "settings/copy_dir_info.h"

namespace ostrivane {

inline constexpr char kRestoreFolderInaccessible[] = "指定の復元先にはアクセスできません";
inline constexpr char kChooseRestoreData[] = "復元させたいデータを選んでください";
inline constexpr char kRestoreCompleted[] = "復元は正常に完了しました";
// The restore folder is the store's own folder, lies inside one of its generations, or
// holds the store where the rebuild would delete it or lay files into it.
inline constexpr char kRestoreIntoStore[] = "世代管理フォルダの中には復元できません";

enum class ERestoreSource {
  kStore,          // the generations are a folder tree in the destination
  kNoGenerations,  // the item does not keep generations
  kPacked,         // they are inside the item's LZH archive, which has to be unpacked first
};

ERestoreSource RestoreSourceOf(const CCopyDirInfo& item);

// The folder the item's generations live in when it does not pack: its destination
// folder with the tokens replaced, as a full path, as a run resolves it. False with
// message when the folder text holds a character a folder may not have.
bool ResolveStoreRoot(const CCopyDirInfo& item, CTokenExpander& tokens, std::string& root, std::string& message);

// Lists the store at root (nothing is written there).
bool OpenForRestore(CDiffStore& store, const std::string& root, CDiffEnv& env);

// Rebuilds generation number, with every generation before it, into folder. False with
// message when folder is no folder that can be reached, is the store's own folder, lies
// inside a generation, or holds the store at a place a generation deletes or lays files
// at (the rebuild would change the generations it reads), or
// number is not a generation; false after reporting when the rebuild failed.
bool RestoreGeneration(CDiffStore& store, int32_t number, const std::string& folder, CDiffEnv& env,
                       std::string& message);

}  // namespace ostrivane
