/*
 * Writes a folder tree to the trace log depth first: a folder's line, its files where wanted, then
 * its sub-folders. DumpFolderTree checks the settings once, DumpFolder recurses, and
 * FolderInfoText ends folder and file lines alike.
 */
#include "engine/folder_dump.h"

#include "core/str_format.h"
#include "diag/trace_log.h"
#include "settings/app_settings.h"

namespace ostrivane {
namespace {

void DumpFolder(CxLogFile& log, bool allFiles, const CFolder& folder, int indent, bool top) {
  // The first mark tells whether something was left out, so 無 (none) stands for a complete folder
  // and 有 for an incomplete one. m_bUnreadable is not shown.
  log.WriteStampedF("%*.*s|-%s/ %s%s%s%s %s\n", indent, indent, "", folder.m_strName.c_str(),
                    folder.m_bComplete ? "無" : "有", folder.m_bUnmatched ? "S" : ".",
                    folder.m_bPlaceholder ? "V" : ".", folder.m_bPeerPlaceholder ? "P" : ".",
                    FolderInfoText(folder.m_info).c_str());
  if (top || allFiles) {
    // With indent 0, files and sub-folders both start at 4, and a sub-folder's files at 8.
    const int fileIndent = indent + 4;
    for (int i = 0; i < folder.m_subFiles.GetCount(); ++i) {
      const COneFile& file = folder.m_subFiles.GetAt(i);
      log.WriteStampedF("%*.*s%s %s\n", fileIndent, fileIndent, "", file.m_strName.c_str(),
                        FolderInfoText(file.m_info).c_str());
    }
  }
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    DumpFolder(log, allFiles, folder.m_subFolders.GetAt(i), indent + 4, false);
  }
}

}  // namespace

std::string FolderInfoText(const CFileInfo& info) {
  // The casts match %02X and %lu, since variadic arguments are not converted to the format's
  // types.
  return StrPrintf("<%s> <%s> <%s> [%02X] %lu", info.CreateDateTime().DisplayText().c_str(),
                   info.WriteDateTime().DisplayText().c_str(),
                   info.AccessDateTime().DisplayText().c_str(), static_cast<unsigned>(info.m_nAttr),
                   static_cast<unsigned long>(info.m_nSize));
}

void DumpFolderTree(CxLogFile& log, const CAppSettings& settings, const CFolder& tree, const CTreeDump& dump) {
  if (!dump.force && !settings.debOut_Folder) return;
  const std::string_view title = dump.title;
  if (dump.top) {
    // The length is passed along because a string_view need not end in a null character.
    log.WriteStampedF("%.*s ---------------------------------\n", static_cast<int>(title.size()), title.data());
  }
  DumpFolder(log, settings.debOut_FolderFile != 0, tree, dump.indent, dump.top);
}

}  // namespace ostrivane
