#pragma once
// The program's own settings (as opposed to the copy list of a settings document): the
// folders worked out at start-up and the values kept in OSTRIVANE.INI in the settings
// folder. One object is made by whoever starts the program and handed by reference to
// whatever needs it; it is loaded once at start-up and saved once at exit. In between,
// its members change only in memory, and other code reaches the same file through the
// INI methods below.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini_file.h"  // EWriteBack

namespace ostrivane {

// The main window's placement as the window system keeps it: the normal rectangle and
// where the window sits minimised and maximised.
struct CWindowPlacement {
  uint32_t m_nLength = 44;  // size of the record as the Windows program stored it
  uint32_t m_nFlags = 0;
  uint32_t m_nShowCmd = 0;
  int32_t m_nMinX = 0;
  int32_t m_nMinY = 0;
  int32_t m_nMaxX = 0;
  int32_t m_nMaxY = 0;
  int32_t m_nLeft = 0;
  int32_t m_nTop = 0;
  int32_t m_nRight = 0;
  int32_t m_nBottom = 0;
};

inline constexpr uint32_t kDefaultFileBuffSize = 1048576;

class CAppSettings {
 public:
  // Keeps its files in SettingsFolder().
  CAppSettings();
  // Keeps its files in settingsFolder (tests, a chosen home).
  explicit CAppSettings(std::string settingsFolder);

  // Reads the file, adding the keys that are missing with their defaults.
  void Load();
  // Writes the placement (when one is known), FileBuffSize and LastRunDate. False when a
  // write failed; the program goes on regardless.
  bool Save();

  const std::string& IniPath() const { return m_strIniPath; }
  // Where OSTRIVANE.INI, defaultprm.cfg, the debug trace, log place 4 and work folder
  // kind 2 live.
  const std::string& SettingsFolder() const { return m_strSettingsFolder; }
  // The running program, its folder (plug-ins, the archiver library, the help) and its
  // name without folder and extension.
  const std::string& ProgramPath() const { return m_strProgramPath; }
  const std::string& ProgramFolder() const { return m_strProgramFolder; }
  const std::string& ProgramName() const { return m_strProgramName; }
  // The folder of the system's sounds, and the temporary folder; neither ends in "/".
  const std::string& WindowsFolder() const { return m_strWindowsFolder; }
  const std::string& TempFolder() const { return m_strTempFolder; }

  const CWindowPlacement& Placement() const { return m_placement; }
  bool PlacementValid() const { return m_bPlacementValid; }
  // Records the window's placement at closing, to be saved at exit.
  void SetPlacement(const CWindowPlacement& placement);

  // The INI operations on this settings file.
  int32_t ReadInt(std::string_view section, std::string_view key, int32_t def,
                  EWriteBack writeBack = EWriteBack::kNo) const;
  uint32_t ReadUInt(std::string_view section, std::string_view key, uint32_t def,
                    EWriteBack writeBack = EWriteBack::kNo) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def = {}, EWriteBack writeBack = EWriteBack::kNo) const;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;
  bool WriteInt(std::string_view section, std::string_view key, int32_t value) const;
  bool WriteUInt(std::string_view section, std::string_view key, uint32_t value) const;
  bool DeleteKey(std::string_view section, std::string_view key) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  void EnsureSection(std::string_view section) const;

  // Size in bytes of the work buffer that files are copied through.
  uint32_t FileBuffSize = kDefaultFileBuffSize;
  // 1: record and show the date-time of the last completed run.
  int32_t LastRunDate = 0;
  // Which parts of the progress dialog are shown.
  int32_t DlgshowProgress = 1;
  int32_t DlgshowFolder = 1;
  int32_t DlgshowFile = 1;
  int32_t DlgshowTitle = 1;
  // Debug trace switches for folders, files in folders and mask matching.
  int32_t debOut_Folder = 0;
  int32_t debOut_FolderFile = 0;
  int32_t debOut_Mask = 0;

 private:
  void LoadPlacement();

  std::string m_strSettingsFolder;
  std::string m_strIniPath;
  std::string m_strProgramPath;
  std::string m_strProgramFolder;
  std::string m_strProgramName;
  std::string m_strWindowsFolder;
  std::string m_strTempFolder;
  CWindowPlacement m_placement;
  bool m_bPlacementValid = false;
};

}  // namespace ostrivane
