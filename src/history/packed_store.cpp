#include "history/packed_store.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "history/restore.h"
#include "job/run_list.h"
#include "platform/file_ops.h"
#include "platform/home_folder.h"
#include "platform/split_path.h"

namespace ostrivane {
namespace {

constexpr char kWorkPattern[] = "quoDiff@%d$fd";
constexpr char kWorkFailed[] = "世代管理用フォルダが作成できません\n%s";
// How often a free name is looked for again when another process takes it first.
constexpr int kCreateAttempts = 100;

// The folder the item's generation work folders are made in: 1 the temporary folder,
// 2 the settings folder, 3 the folder the user chose; other values act as 1.
std::string GenerationWorkBase(const CCopyPrm& prm, const CAppSettings& settings) {
  if (prm.m_nDiffWorkKind == 2) return settings.SettingsFolder();
  if (prm.m_nDiffWorkKind == 3) return FullPathName(ExpandHomeFolder(prm.m_strDiffWorkDir));
  return settings.TempFolder();
}

bool MakeWorkFolder(const std::string& base, CWorkFolders& folders, std::string& path) {
  path = JoinPath(base, kWorkPattern);
  for (int attempt = 0; !base.empty() && attempt < kCreateAttempts; ++attempt) {
    if (!UniqueNumberedPath(base, kWorkPattern, path)) return false;
    int error = 0;
    if (folders.CreateAndRemember(path, &error)) return true;
    if (error != EEXIST) return false;
  }
  return false;
}

// A folder inside the private work folder (mode 0700), so nothing unpacked is visible
// to anyone else.
bool MakeInside(const std::string& work, const char* name, std::string& path) {
  path = JoinPath(work, name);
  return ::mkdir(path.c_str(), 0700) == 0;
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
  if (!MakeWorkFolder(GenerationWorkBase(item.m_prm, settings), m_folders, work) ||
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
