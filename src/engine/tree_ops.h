#pragma once
// Whole-tree operations on disk, used by the folder deletion and the generation store:
// reading a tree without masks or options, deleting it, copying it.
#include <string>

#include "engine/folder.h"
#include "engine/run_host.h"
#include "platform/clock.h"
#include "platform/file_ops.h"

namespace ostrivane {

// Fills folder with every file and sub-folder below path, recursively, without masks
// or options (links as link entries, never followed). False when a folder of the tree
// could not be listed (what was read stays, and that folder is marked unreadable).
bool ReadTreeRaw(CFolder& folder, const std::string& path, const std::string& rel, const std::string& name,
                 IClock& clock);  // throw std::bad_alloc

// Deletes the file, link or folder at path with everything in it, depth first, each
// entry with DeletePathEntry; notice (may be null) gets a progress bar of the entries.
// The first failure stops with 0 and error set; "削除ファイルが認識出来ません\n%s" when
// there is nothing at path.
int DeleteTree(INotice* notice, const std::string& path, std::string& error, IClock& clock);

// Copies one file (no overwrite handling, no attribute setting, no verification).
// "ファイルにアクセス出来ません\n%s" when the source cannot be found.
int CopyFileByPath(const std::string& src, const std::string& dst, std::string& error, CCopyBuffers& buffers,
                   IClock& clock);

// Copies a file, or a folder level by level, to dst; "コピー元ファイルが認識出来ません\n%s"
// when src is neither.
int CopyTree(INotice* notice, const std::string& src, const std::string& dst, std::string& error,
             CCopyBuffers& buffers, IClock& clock);

}  // namespace ostrivane
