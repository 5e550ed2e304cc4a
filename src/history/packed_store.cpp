#include "history/packed_store.h"

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/work_folder.h"
#include "history/restore.h"
#include "job/run_list.h"
#include "platform/file_ops.h"

namespace ostrivane {
namespace {

constexpr char kWorkPattern[] = "quoDiff@%d$fd";
constexpr char kWorkFailed[] = "世代管理用フォルダが作成できません\n%s";
// A folder inside the private work folder, whose mode 0700 keeps everything unpacked
// from anyone else.
bool MakeInside(const std::string& work, const char* name, std::string& path) {
  path = JoinPath(work, name);
  return CreateFolderPath(path, work);
}

}  // namespace

bool CPackedStore::Extract(const std::string& archive, const std::string& into, const std::string& work,
                           std::string& message) {
  const std::string failure = m_archiver.Extract(archive, into, work);
  if (failure.empty()) {
    // The archiver took an archive that is not there for a first run.
    if (m_strMissing.empty() && PathKind(archive) == EPathKind::kNothing) m_strMissing = archive;
    return true;
  }
  message = StrPrintf(kExtractPrompt, failure.c_str());
  return false;
}

bool CPackedStore::Unpack(const CCopyDirList& list, int index, CTokenExpander& tokens, const CAppSettings& settings,
                          const CDateTime& when, std::string& root, std::string& message) {
  root.clear();
  m_strMissing.clear();
  const CCopyDirInfo& item = list.m_items.GetAt(index);
  const CCopyDirInfo& first = list.m_items.GetAt(0);
  // The whole-list archive lies in the first item's destination, under the first item's
  // name, and holds the archive of every item that packs into it.
  const bool wholeList = item.m_prm.m_bPackAll && first.m_prm.m_bPack && first.m_prm.m_bPackAll;
  // The destination as a run resolves it: where the archive lies.
  std::string destination;
  if (!ResolveStoreRoot(wholeList ? first : item, tokens, destination, message)) return false;

  std::string work, archiverWork, store, wholeListFolder;
  if (!CreateWorkFolder(WorkBase(item.m_prm.m_nDiffWorkKind, item.m_prm.m_strDiffWorkDir, settings), kWorkPattern, m_folders, work) ||
      !MakeInside(work, "pac", archiverWork) || !MakeInside(work, "store", store) ||
      (wholeList && !MakeInside(work, "all", wholeListFolder))) {
    message = StrPrintf(kWorkFailed, work.c_str());
    return false;
  }
  std::string place = destination;
  if (wholeList) {
    const std::string all = JoinPath(destination, ArchiveName(first.m_prm.m_strPacAllName, when));
    if (!Extract(all, wholeListFolder, archiverWork, message)) return false;
    place = wholeListFolder;
  }
  if (!Extract(JoinPath(place, ArchiveName(item.m_prm.m_strPacName, when)), store, archiverWork, message)) {
    return false;
  }
  root = store;
  return true;
}

}  // namespace ostrivane
