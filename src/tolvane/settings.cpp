/*
 * Translates between the numbered records of a saved block and named settings. ReadSettings starts
 * from the defaults and lays over them what the block holds, so a short or old layout still gives
 * a full set. WriteSettings puts the texts into one list, from which StoreTexts builds the array,
 * and then fills in the parameters.
 */
#include "tolvane/settings.h"

#include <algorithm>

#include "tolvane/save_block.h"
#include "tolvane/texts.h"

namespace ostrivane::tolvane {
namespace {

// These are positions in blocks already saved, so an entry added in the middle would change what
// those blocks mean. The order must match the list in WriteSettings.
enum EElement {
  kArchiveName,
  kArchiveFolder,
  kDocumentFolder,
  kDocumentName,
  kDiffFolder,
  kDiffOptions,
  kFirstExclusion
};

}  // namespace

CTolvaneSettings CTolvaneSettings::Defaults() {
  CTolvaneSettings settings;
  settings.archiveName = kDefaultArchiveName;
  settings.ResetDocumentPart();
  return settings;
}

void CTolvaneSettings::ResetDocumentPart() {
  documentFolder = kDefaultDocumentFolder;
  documentName = kDefaultDocumentName;
  diffFolder.clear();
  diffOptions = kDefaultDiffOptions;
  exclusions.assign(std::begin(kDefaultExclusions), std::end(kDefaultExclusions));
}

CStoredSettings ReadSettings(const BK_SaveData& header) {
  CStoredSettings stored;
  CTolvaneSettings& s = stored.settings;
  s = CTolvaneSettings::Defaults();
  s.archiveName = ElementText(header, kArchiveName, s.archiveName);
  s.archiveFolder = ElementText(header, kArchiveFolder, s.archiveFolder);
  // Up to this size the parameters are not read, so the flags keep their defaults: packing on,
  // document off.
  if (header.size <= 2) return stored;

  stored.formatVersion = header.param1;
  stored.testRelease = header.size == 5 || header.param1 == 2 || header.param1 == 3;
  s.packFlag = header.param2;
  s.documentFlag = header.param3;
  s.documentFolder = ElementText(header, kDocumentFolder, s.documentFolder);
  s.documentName = ElementText(header, kDocumentName, s.documentName);
  s.diffFolder = ElementText(header, kDiffFolder, s.diffFolder);
  s.diffOptions = ElementText(header, kDiffOptions, s.diffOptions);
  // The defaults go even if no string is read back, so a list saved empty stays empty.
  s.exclusions.clear();
  if (stored.formatVersion > 3) {
    // Size 9 with param4 at 5 gives min(5, 3) = 3; a size below 6 gives a negative count and the
    // loop does not run.
    const int count = std::min(header.param4, header.size - kFirstExclusion);
    for (int i = 0; i < count; ++i) {
      // An empty string would begin every line and leave the whole document out; the
      // dialog never stores one.
      std::string text = ElementText(header, kFirstExclusion + i, std::string());
      if (!text.empty()) s.exclusions.push_back(std::move(text));
    }
  }
  return stored;
}

bool WriteSettings(const CTolvaneSettings& settings, BK_SaveData& header) {
  std::vector<std::string> texts{settings.archiveName,  settings.archiveFolder, settings.documentFolder,
                                 settings.documentName, settings.diffFolder,    settings.diffOptions};
  texts.insert(texts.end(), settings.exclusions.begin(), settings.exclusions.end());
  const bool stored = StoreTexts(header, texts);
  header.param1 = kFormatVersion;
  header.param2 = settings.packFlag;
  header.param3 = settings.documentFlag;
  // After a failure the count is 0, to agree with the empty block.
  header.param4 = stored ? static_cast<int32_t>(settings.exclusions.size()) : 0;
  return stored;
}

}  // namespace ostrivane::tolvane
