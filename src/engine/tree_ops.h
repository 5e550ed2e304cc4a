#pragma once
// Whole-tree operations on disk, used by the folder deletion and the generation store:
// reading a tree without masks or options, deleting it, copying it.
#include <string>

#include "engine/folder.h"
#include "engine/run_host.h"
#include "platform/clock.h"
#include "platform/file_copy.h"

namespace ostrivane {

// Fills folder with every file and sub-folder below path, recursively, without masks
// or options (links as link entries, never followed; FIFOs, sockets and devices left
// out, which clears their folder's complete mark). False when a folder of the tree could
// not be listed (what was read stays, and that folder is marked unreadable unless it
// is simply not there).
bool ReadTreeRaw(CFolder& folder, const std::string& path, const std::string& rel, const std::string& name,
                 IClock& clock);  // throw std::bad_alloc

// Deletes the file, link or folder at path with everything in it, depth first, each
// entry with DeletePathEntry (a folder's owner first gets read, write and search
// permission, so a read-only folder empties too); notice (may be null) gets a progress
// bar of the entries and the folder itself. The first failure stops with 0 and error
// set; "削除ファイルが認識出来ません\n%s" when there is nothing at path. A FIFO, socket
// or device inside is not ours to delete: its folder stays and the deletion fails.
int DeleteTree(INotice* notice, const std::string& path, std::string& error, IClock& clock);

// Copies one file or link with its times (no attribute setting, no verification, no
// move). A file already at dst is replaced as safe overwrite does: the new copy takes
// the name complete, and only then does the previous file go.
// "ファイルにアクセス出来ません\n%s" when the source cannot be found,
// "アクセスしたファイルはファイル属性を持ちません\n%s" when it is a folder or no file.
int CopyFileByPath(const std::string& src, const std::string& dst, std::string& error, CCopyBuffers& buffers,
                   IClock& clock);

// Copies a file, or a folder level by level (files first, then each sub-folder, made
// with the missing folders above it), to dst; files of the same path are replaced.
// notice (may be null) gets a progress bar as DeleteTree's. Nothing is copied from a
// tree with a folder that cannot be read: "コピー元ファイルが認識出来ません\n%s" names it,
// as it names a src that is neither file nor folder. A folder that cannot be made:
// "フォルダの作成に失敗\n%s\n%s" with the system's error text.
int CopyTree(INotice* notice, const std::string& src, const std::string& dst, std::string& error,
             CCopyBuffers& buffers, IClock& clock);

}  // namespace ostrivane
