#pragma once
// The plug-in's settings, as the settings dialog edits them and a run reads them, and
// their layout in the saved block:
//
//   header  size: 6 + the number of exclusion strings; param1: format version (5);
//           param2: pack flag; param3: document flag; param4: number of exclusion
//           strings; param5: not ours, left as it is.
//   element 0 archive name (without ".LZH"), 1 archive folder, 2 document folder,
//           3 document name, 4 folder of the diff tool, 5 diff options, 6... the
//           exclusion strings; each a text with its NUL.
//
// Older layouts still read: size 0 (never configured: every default), size 2 (format
// 1: the archive name and folder only), size 5 or format 2 and 3 (a test release,
// without exclusion strings; a run refuses them).
#include <string>
#include <vector>

#include "core/plugin_abi.h"

namespace ostrivane::tolvane {

struct CTolvaneSettings {
  std::string archiveName;
  std::string archiveFolder;
  int packFlag = 1;
  int documentFlag = 0;
  std::string documentFolder;
  std::string documentName;
  std::string diffFolder;
  std::string diffOptions;
  std::vector<std::string> exclusions;  // in stored order

  // The settings of a new block.
  static CTolvaneSettings Defaults();
  // Only the change document's part back to the defaults (folder, name, tool, options,
  // exclusions); the archive settings and both flags stay.
  void ResetDocumentPart();
};

struct CStoredSettings {
  CTolvaneSettings settings;
  int formatVersion = 1;
  // A layout of a test release, which a run refuses.
  bool testRelease = false;
};

// Reads a block of any release. Only elements that exist are read (see ElementAt), each
// text bounded by its payload; whatever is missing takes its default. The exclusion
// strings are those of format 4 and later, at most as many as the array holds after
// element 5.
CStoredSettings ReadSettings(const BK_SaveData& header);

// Writes settings into header in the current format (the block freed first; param5
// left as it was). False, with an empty block, when memory runs out.
bool WriteSettings(const CTolvaneSettings& settings, BK_SaveData& header);

}  // namespace ostrivane::tolvane
