#pragma once
// The program's own entries inside the trees it works on: the trash folders that the
// overwrite to the trash fills at a file system's top, the folder that takes previous
// versions aside, the item's result log, the run's work folders, and the aside files
// ("B<n>#@_name") that a copy writes before it takes its name. A run never copies,
// deletes or counts any of these; aside files that a killed run left in the to side
// are removed by a later pass once their own names hold files again.
#include <string>
#include <string_view>

#include "platform/dir_reader.h"

namespace ostrivane {

struct CItemRun;
struct CFolder;

// True for a name that a copy in progress writes under: "B", digits, "#@_", the name.
bool IsAsideName(std::string_view name);

// The folder that takes previous files in overwrite mode 3, tokens expanded, before its
// dated part.
std::string MoveAsideRoot(const CItemRun& run);

// Looks up, once per pass, which folders and files of the item are the program's own.
// Called once the item's result log is open.
void NoteOwnEntries(CItemRun& run);

// True when entry is one of the program's own.
bool IsProgramEntry(const CItemRun& run, const CDirEntry& entry);

// IsProgramEntry for an entry listed in folder; an aside file of the to side is noted
// for removal at the end of the pass.
bool IsOwnEntry(CItemRun& run, const CFolder& folder, const CDirEntry& entry);

// Removes the aside files of killed runs that the pass found in the to side, each with
// a log line (a test run only logs them); one whose own name holds nothing stays, as it
// may hold the only copy of the previous file. 1 or 0 (the error policy ended the item).
int RemoveLeftovers(CItemRun& run);

}  // namespace ostrivane
