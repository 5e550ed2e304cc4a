/*
 * Carries one run from its stored settings to the packed archive. Initialise turns the block into
 * expanded names and a document job, and has to succeed before the other calls, which rely on the
 * flags and paths it leaves in the members. Standby then hands the job to m_documents, Copied
 * passes each written file to m_files, and in Finish and End the pack flag decides whether those
 * files are gathered and packed.
 */
#include "tolvane/run.h"

#include "core/str_format.h"
#include "platform/file_ops.h"
#include "tolvane/settings.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {

CTolvaneRun::CTolvaneRun(void* owner, CUnlhaAPI& archiver, ITolvaneFront& front, IClock& clock)
    : m_owner(owner),
      m_front(front),
      m_clock(clock),
      m_documents(front, owner, clock),
      m_files(archiver, front, clock) {}

bool CTolvaneRun::Initialise(const BK_SaveData& block, const CExpansion& expansion) {
  m_files.Prepare(m_owner);
  const CStoredSettings stored = ReadSettings(block);
  if (block.size > 2 && stored.testRelease) {
    ShowRunError(m_front, m_owner, kTestRelease);
    return false;
  }
  const CTolvaneSettings& settings = stored.settings;
  m_bPack = settings.packFlag != 0;
  m_bDocument = settings.documentFlag != 0;
  std::string missing;
  m_strArchiveFolder = expansion.Expand(settings.archiveFolder, missing);
  // The expansions are chained through missing: once one of them has reported a key, the later
  // texts stay as stored, so the message names the first key that failed.
  m_strArchiveName = missing.empty() ? expansion.Expand(settings.archiveName, missing) : settings.archiveName;
  m_document.folder = settings.documentFolder;
  m_document.name = settings.documentName;
  // With the document flag off, folder and name are not expanded, so an unresolved key there
  // cannot stop a run that writes no document.
  if (m_bDocument && missing.empty()) m_document.folder = expansion.Expand(settings.documentFolder, missing);
  if (m_bDocument && missing.empty()) m_document.name = expansion.Expand(settings.documentName, missing);
  m_document.options = SplitDiffOptions(settings.diffOptions);
  m_document.exclusions = settings.exclusions;
  m_document.diffProgram = DiffProgramPath(settings.diffFolder);

  const std::string refusal = CheckedSettings(missing);
  if (!refusal.empty()) {
    ShowRunError(m_front, m_owner, refusal);
    return false;
  }
  // A folder that cannot be made shows when the document cannot be opened.
  if (m_bDocument) static_cast<void>(CreateFolderPath(m_document.folder, m_document.folder));
  return true;
}

// The missing key is tested first because the names behind it may still be unexpanded. The
// document checks follow the flag test, so a run that only packs needs no diff program.
std::string CTolvaneRun::CheckedSettings(const std::string& missingKey) const {
  if (!missingKey.empty()) return StrPrintf(kMissingKey, missingKey.c_str());
  if (m_strArchiveFolder.empty()) return StrPrintf(kArchiveFolderEmpty, m_strArchiveFolder.c_str());
  if (m_strArchiveName.empty()) return StrPrintf(kArchiveNameEmpty, m_strArchiveName.c_str());
  if (!m_bDocument) return std::string();
  if (m_document.folder.empty()) return StrPrintf(kDocumentFolderEmpty, m_document.folder.c_str());
  if (m_document.name.empty()) return StrPrintf(kDocumentNameEmpty, m_document.name.c_str());
  if (!DiffProgramExists(m_document.diffProgram)) return StrPrintf(kDiffMissing, m_document.diffProgram.c_str());
  return std::string();
}

bool CTolvaneRun::Standby(const std::string& source, const std::string& destinationWork) {
  if (!m_bDocument) return true;
  // Write takes the old side first, so the two folders change places here.
  return m_documents.Write(m_document, destinationWork, source);
}

void CTolvaneRun::Copied(const std::string& written, const std::string& relativeFolder, const std::string& fileName) {
  m_files.Record(written, relativeFolder, fileName);
}

void CTolvaneRun::Finish() {
  if (m_bPack) {
    m_files.Gather(m_owner);
  } else {
    m_files.DropPending();
  }
}

void CTolvaneRun::End() {
  if (m_bPack) m_files.Pack(m_owner, m_strArchiveFolder, m_strArchiveName);
}

}  // namespace ostrivane::tolvane
