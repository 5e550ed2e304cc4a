#pragma once
// The folder-tree dump of the debug trace: a scanned tree with its flags and file
// information, one stamped line per folder and file, for finding out afterwards why a
// run copied or deleted what it did.
#include <string>
#include <string_view>

#include "engine/folder.h"

namespace ostrivane {

class CxLogFile;
class CAppSettings;

// "<creation> <last-write> <last-access> [attribute code] size", each date-time in its
// display form, "----/--/-- --:--:--" when absent.
std::string FolderInfoText(const CFileInfo& info);

// How DumpFolderTree writes a tree.
struct CTreeDump {
  std::string_view title;  // the title line's text (with top)
  int indent = 0;          // blanks before the tree's own line
  bool top = false;        // a title line first, and the tree's own files listed
  bool force = false;      // written even while debOut_Folder is off
};

// Writes tree to the trace as dump says; below the top, files are listed only with
// debOut_FolderFile on. Nothing is written while debOut_Folder is off, unless forced.
void DumpFolderTree(CxLogFile& log, const CAppSettings& settings, const CFolder& tree, const CTreeDump& dump);

}  // namespace ostrivane
