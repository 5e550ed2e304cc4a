/*
 * Keeps the program's settings in memory and moves them to and from one INI file, whose path is
 * fixed in the constructor. Load reads the window placement, the run parameters and the debug
 * switches; Save writes the placement and two parameters and leaves the debug switches in the file
 * as they are. The placement is stored as one text of ten numbers and has a validity flag, which
 * Load or SetPlacement raises and Save checks.
 */
#include "settings/app_settings.h"

#include <cstdio>
#include <utility>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "platform/process_paths.h"
#include "settings/ini_file.h"

namespace ostrivane {
namespace {

constexpr char kIniName[] = "OSTRIVANE";
// Eleven fields of four bytes make 44. The length field is not part of the text, which is why the
// formats below hold ten numbers.
static_assert(sizeof(CWindowPlacement) == 44, "the placement record keeps its Windows size");
constexpr char kPlacementFormat[] = "%u , %u , %d , %d , %d , %d , %d , %d , %d , %d";
// The same text read back through long conversions: an out-of-range number then cannot
// overflow the conversion.
constexpr char kPlacementScanFormat[] =
    "%lu , %lu , %ld , %ld , %ld , %ld , %ld , %ld , %ld , %ld";

// The work buffer sizes the system settings dialog can set (1 to 10240 KiB); anything
// else in the file (a hand-edited 0, a non-number) would break copying.
constexpr uint32_t kMinFileBuffSize = 1024;
constexpr uint32_t kMaxFileBuffSize = 10240 * 1024;

// Fills placement from the ten numbers of text; false unless all ten are there.
bool ParsePlacement(const std::string& text, CWindowPlacement& placement) {
  unsigned long flags = 0;
  unsigned long showCmd = 0;
  long numbers[8] = {};
  const int parsed = std::sscanf(text.c_str(), kPlacementScanFormat, &flags, &showCmd,
                                 &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                                 &numbers[4], &numbers[5], &numbers[6], &numbers[7]);
  // sscanf gives the count of converted numbers, so "0 , 1 , -1" yields 3 and is refused with
  // placement untouched. A space in the format matches any run of blanks or none, so numbers
  // written as "0,1,-1" are read alike.
  if (parsed != 10) return false;
  placement.m_nFlags = static_cast<uint32_t>(flags);
  placement.m_nShowCmd = static_cast<uint32_t>(showCmd);
  // The order must be that of the format: minimised point, maximised point, then the rectangle's
  // left, top, right and bottom.
  int32_t* fields[8] = {&placement.m_nMinX, &placement.m_nMinY, &placement.m_nMaxX,
                        &placement.m_nMaxY, &placement.m_nLeft, &placement.m_nTop,
                        &placement.m_nRight, &placement.m_nBottom};
  for (int i = 0; i < 8; ++i) *fields[i] = static_cast<int32_t>(numbers[i]);
  return true;
}

}  // namespace

// The qualified name is needed: inside the class, plain SettingsFolder means the member function,
// which would read a string not yet built.
CAppSettings::CAppSettings() : CAppSettings(ostrivane::SettingsFolder()) {}

CAppSettings::CAppSettings(std::string settingsFolder)
    : m_strSettingsFolder(std::move(settingsFolder)),
      m_strProgramPath(ExecutablePath()),
      m_strProgramFolder(ExecutableFolder()),
      m_strProgramName(ExecutableTitle()),
      m_strWindowsFolder(SystemFolder()),
      m_strTempFolder(ostrivane::TempFolder()) {
  // Built from the member, since the parameter has been moved from by now.
  m_strIniPath = JoinPath(m_strSettingsFolder, std::string(kIniName) + ".INI");
}

void CAppSettings::Load() {
  LoadPlacement();
  DlgshowProgress = DlgshowFolder = DlgshowFile = DlgshowTitle = 1;
  FileBuffSize = ReadUInt("Param", "FileBuffSize", kDefaultFileBuffSize, EWriteBack::kDefault);
  // The file keeps what it holds until the next save.
  if (FileBuffSize < kMinFileBuffSize || FileBuffSize > kMaxFileBuffSize) {
    // Both limits themselves pass; 0 or 20971520 becomes 1048576.
    FileBuffSize = kDefaultFileBuffSize;
  }
  LastRunDate = ReadInt("Param", "LastRunDate", 0, EWriteBack::kDefault);
  EnsureSection("UserDefine");
  // From here on the reads leave write-back at kNo, unlike those of Placement, FileBuffSize and
  // LastRunDate.
  debOut_Folder = ReadInt("Debug", "debOut_Folder", 0);
  debOut_FolderFile = ReadInt("Debug", "debOut_FolderFile", 0);
  debOut_Mask = ReadInt("Debug", "debOut_Mask", 0);
  DlgshowProgress = ReadInt("Debug", "DlgshowProgress", 1);
  DlgshowFolder = ReadInt("Debug", "DlgshowFolder", 1);
  DlgshowFile = ReadInt("Debug", "DlgshowFile", 1);
  DlgshowTitle = ReadInt("Debug", "DlgshowTitle", 1);
}

void CAppSettings::LoadPlacement() {
  const std::string text = ReadString("Window", "Placement", "", EWriteBack::kDefault);
  // Lowered first, so a reload that finds no usable text leaves the old numbers in m_placement but
  // marks them as not to be saved.
  m_bPlacementValid = false;
  CWindowPlacement placement;
  if (!text.empty() && ParsePlacement(text, placement)) {
    m_placement = placement;
    m_bPlacementValid = true;
  }
  m_placement.m_nLength = sizeof(CWindowPlacement);
}

bool CAppSettings::Save() {
  bool ok = true;
  // Without a window that ever showed (the command-line program) there is no placement
  // to keep, and writing the empty record would open the next window with no size.
  if (m_bPlacementValid) {
    const CWindowPlacement& p = m_placement;
    ok = WriteString("Window", "Placement",
                     StrPrintf(kPlacementFormat, p.m_nFlags, p.m_nShowCmd, p.m_nMinX, p.m_nMinY,
                               p.m_nMaxX, p.m_nMaxY, p.m_nLeft, p.m_nTop, p.m_nRight,
                               p.m_nBottom));
  }
  // The write stands left of && so that it is still tried after an earlier one failed; ok only
  // gathers the result.
  ok = WriteUInt("Param", "FileBuffSize", FileBuffSize) && ok;
  ok = WriteInt("Param", "LastRunDate", LastRunDate) && ok;
  return ok;
}

void CAppSettings::SetPlacement(const CWindowPlacement& placement) {
  m_placement = placement;
  m_placement.m_nLength = sizeof(CWindowPlacement);
  m_bPlacementValid = true;
}

int32_t CAppSettings::ReadInt(std::string_view section, std::string_view key, int32_t def,
                              EWriteBack writeBack) const {
  return IniReadInt(m_strIniPath, section, key, def, writeBack);
}

uint32_t CAppSettings::ReadUInt(std::string_view section, std::string_view key, uint32_t def,
                                EWriteBack writeBack) const {
  return IniReadUInt(m_strIniPath, section, key, def, writeBack);
}

std::string CAppSettings::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def, EWriteBack writeBack) const {
  return IniReadString(m_strIniPath, section, key, def, writeBack);
}

// Can be const because only the file changes. A FileBuffSize or LastRunDate written through these
// methods is overwritten at the next Save from the members, which are not updated here.
bool CAppSettings::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) const {
  return IniWriteString(m_strIniPath, section, key, value);
}

bool CAppSettings::WriteInt(std::string_view section, std::string_view key,
                            int32_t value) const {
  return IniWriteInt(m_strIniPath, section, key, value);
}

bool CAppSettings::WriteUInt(std::string_view section, std::string_view key,
                             uint32_t value) const {
  return IniWriteUInt(m_strIniPath, section, key, value);
}

bool CAppSettings::DeleteKey(std::string_view section, std::string_view key) const {
  return IniDeleteKey(m_strIniPath, section, key);
}

bool CAppSettings::KeyExists(std::string_view section, std::string_view key) const {
  return IniKeyExists(m_strIniPath, section, key);
}

void CAppSettings::EnsureSection(std::string_view section) const {
  IniEnsureSection(m_strIniPath, section);
}

}  // namespace ostrivane
