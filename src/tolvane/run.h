#pragma once
// One run as the plug-in sees it: from the initialisation at item 1's BK_OnStandby to
// the first BK_OnEnd, when everything the run gathered is packed and the state ends.
// Nothing of one run reaches the next: an item of a later run whose item 1 did not tick
// the plug-in finds no run and is left alone.
#include <string>

#include "core/plugin_abi.h"
#include "pack/unlha_api.h"
#include "platform/clock.h"
#include "tolvane/change_document.h"
#include "tolvane/copied_files.h"
#include "tolvane/expansion.h"
#include "tolvane/front.h"

namespace ostrivane::tolvane {

class CTolvaneRun {
 public:
  CTolvaneRun(void* owner, CUnlhaAPI& archiver, ITolvaneFront& front, IClock& clock);

  // Item 1: reads the block, prepares the archive, expands the names and checks them.
  // False, after a message, when the run must stop.
  bool Initialise(const BK_SaveData& block, const CExpansion& expansion);

  // Every item's BK_OnStandby: the change document between the destination work folder
  // (old) and the source folder (new), when it is asked for. False stops the run.
  bool Standby(const std::string& source, const std::string& destinationWork);
  // BK_OnCopy: a file the copy wrote.
  void Copied(const std::string& written, const std::string& relativeFolder, const std::string& fileName);
  // BK_OnFinish: gathers the item's copied files.
  void Finish();
  // The first BK_OnEnd: packs what was gathered.
  void End();

  // What the initialisation found, for the tests and the dialog's previews.
  bool PackFlag() const { return m_bPack; }
  bool DocumentFlag() const { return m_bDocument; }
  const std::string& ArchiveFolder() const { return m_strArchiveFolder; }
  const std::string& ArchiveName() const { return m_strArchiveName; }
  const CDocumentJob& DocumentJob() const { return m_document; }
  const CCopiedFiles& Files() const { return m_files; }

 private:
  // The first failing check's message, or empty.
  std::string CheckedSettings(const std::string& missingKey) const;

  void* m_owner;
  ITolvaneFront& m_front;
  IClock& m_clock;
  bool m_bPack = true;
  bool m_bDocument = false;
  std::string m_strArchiveName;
  std::string m_strArchiveFolder;
  CDocumentJob m_document;
  CChangeDocuments m_documents;
  CCopiedFiles m_files;
};

}  // namespace ostrivane::tolvane
