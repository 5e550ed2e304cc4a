#pragma once
// The checks before every run: each item's folders are expanded and resolved, its
// selection texts parsed, its work folders created; then the archive names of the whole
// list are checked for collisions. The run does not start when a check fails (the user
// has been told).
#include <string>
#include <vector>

#include "core/message_host.h"
#include "engine/item_masks.h"
#include "engine/run_archiver.h"
#include "engine/tokens.h"
#include "platform/work_folders.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

class CAppSettings;
class CxLogFile;

struct CValidateEnv {
  IMessageHost& host;
  CTokenExpander& tokens;
  const CAppSettings& settings;
  CWorkFolders& workFolders;
  IClock& clock;
  CxLogFile* trace = nullptr;       // for the mask dump (debOut_Mask)
  IRunArchiver* archiver = nullptr;     // none: an item that packs fails validation
  std::string packAllFolder{};      // out: the whole-list pack folder
  bool test = false;                // a test run: nothing is created in the trees
};

// Prepares and checks item index of count: m_strSrc, m_strDst, the work folders and
// the parsed masks. 1 when it may run; 0 after the message was shown.
int ValidateItem(CCopyDirInfo& item, CItemMasks& masks, int index, int count, CValidateEnv& env);

// Every item in list order (masks receives one entry per item), then the archive
// names and the whole-list archive. 1 when the run may start.
int ValidateList(CCopyDirList& list, std::vector<CItemMasks>& masks, CValidateEnv& env);

}  // namespace ostrivane
