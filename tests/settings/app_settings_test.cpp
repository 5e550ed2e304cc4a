/*
 * Checks how CAppSettings keeps the program's options in OSTRIVANE.INI, with temporary folders in
 * place of the user's own. Most tests write the file as raw bytes, call Load, and compare both the
 * members and the file; some then call Save and look the values up again. Load adds missing keys
 * but leaves existing text alone, even text it cannot use, whereas Save replaces such text with
 * the value in use. The window placement differs: unless a complete one is known, Save keeps
 * whatever the file holds.
 */
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CScopedEnv;
using test::CTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Counts the direct entries of a folder, without descending into subfolders. A temporary file left
// behind by a write would raise the count.
size_t CountEntries(const std::string& folder) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(AppSettings, FirstStartInAnEmptyFolderWritesTheDefaults) {
  CTempDir dir;
  CAppSettings settings(dir.Path());
  settings.Load();
  // The comparison is byte for byte, so the section order, the CRLF line ends and the empty
  // [UserDefine] header all matter. The display and debug switches checked below have defaults
  // too, but Load does not write them.
  EXPECT_EQ(ReadFileBytes(dir / "OSTRIVANE.INI"),
            "[Window]\r\n"
            "Placement=\r\n"
            "[Param]\r\n"
            "FileBuffSize=1048576\r\n"
            "LastRunDate=0\r\n"
            "[UserDefine]\r\n");
  EXPECT_EQ(CountEntries(dir.Path()), 1u);
  EXPECT_FALSE(settings.PlacementValid());
  // The length is set even though no placement was read. 44 is what eleven 4-byte fields come to:
  // the length itself and the ten numbers kept in the file.
  EXPECT_EQ(settings.Placement().m_nLength, 44u);
  EXPECT_EQ(settings.FileBuffSize, 1048576u);
  EXPECT_EQ(settings.LastRunDate, 0);
  // The four display switches are on by default, 1 each, which gives the sum of 4; the three debug
  // switches start at 0.
  EXPECT_EQ(settings.DlgshowProgress + settings.DlgshowFolder + settings.DlgshowFile +
                settings.DlgshowTitle,
            4);
  EXPECT_EQ(settings.debOut_Folder + settings.debOut_FolderFile + settings.debOut_Mask, 0);
}

TEST(AppSettings, LoadReadsEveryKeyAndWritesOnlyMissingParamAndWindowKeys) {
  CTempDir dir;
  // Every [Param] and [Window] key that Load would add is present, while DlgshowFolder and
  // DlgshowTitle are left out of [Debug]. The sections also stand in another order than in a new
  // file, so a rewrite in the default order would show up as a difference.
  const std::string original =
      "[Recent File List]\r\n"
      "File1=/data/a.qvn\r\n"
      "[UserDefine]\r\n"
      "A=untouched\r\n"
      "PC=機械\r\n"
      "[Param]\r\n"
      "FileBuffSize=65536\r\n"
      "LastRunDate=1\r\n"
      "DefaultDiffDir=/restore\r\n"
      "[Debug]\r\n"
      "debOut_Folder=1\r\n"
      "debOut_FolderFile=2\r\n"
      "debOut_Mask=3\r\n"
      "DlgshowProgress=0\r\n"
      "DlgshowFile=0\r\n"
      "[Window]\r\n"
      "Placement=0 , 1 , -1 , -1 , -32000 , -32000 , 10 , 20 , 810 , 620\r\n";
  WriteFileBytes(dir / "OSTRIVANE.INI", original);
  CAppSettings settings(dir.Path());
  settings.Load();
  // Nothing was missing that Load fills in, so the file must be unchanged to the byte. The two
  // absent switches get their defaults in memory without being added.
  EXPECT_EQ(ReadFileBytes(settings.IniPath()), original);
  EXPECT_EQ(settings.FileBuffSize, 65536u);
  EXPECT_EQ(settings.LastRunDate, 1);
  EXPECT_EQ(settings.debOut_Folder, 1);
  EXPECT_EQ(settings.debOut_FolderFile, 2);
  EXPECT_EQ(settings.debOut_Mask, 3);
  EXPECT_EQ(settings.DlgshowProgress, 0);
  // Absent from the file, so this is the default, between two neighbours that were read as 0 and 1
  // or defaulted likewise.
  EXPECT_EQ(settings.DlgshowFolder, 1);
  EXPECT_EQ(settings.DlgshowFile, 0);
  EXPECT_EQ(settings.DlgshowTitle, 1);
  ASSERT_TRUE(settings.PlacementValid());
  const CWindowPlacement& p = settings.Placement();
  // The ten numbers stand in the order flags, show command, minimum x and y, maximum x and y,
  // left, top, right, bottom. The sixth, -32000, is therefore m_nMaxY and the seventh, 10, is
  // m_nLeft.
  EXPECT_EQ(p.m_nFlags, 0u);
  EXPECT_EQ(p.m_nShowCmd, 1u);
  EXPECT_EQ(p.m_nMinX, -1);
  EXPECT_EQ(p.m_nMaxY, -32000);
  EXPECT_EQ(p.m_nLeft, 10);
  EXPECT_EQ(p.m_nTop, 20);
  EXPECT_EQ(p.m_nRight, 810);
  EXPECT_EQ(p.m_nBottom, 620);
  // The lookups of other code go to the same file.
  EXPECT_EQ(settings.ReadString("UserDefine", "pc"), "機械");
  EXPECT_EQ(settings.ReadString("Param", "DefaultDiffDir"), "/restore");
}

// Blanks around the commas are optional and an eleventh number is ignored. Nine numbers, a tenth
// that is no number, or another separator make the whole placement invalid.
TEST(AppSettings, PlacementCountsOnlyWithAllTenNumbers) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2,3,0,0,0,0,1,2,3,4", true},
      {" 2 , 3 , 0 , 0 , 0 , 0 , 1 , 2 , 3 , 4 , 99", true},
      {"2 , 3 , 0 , 0 , 0 , 0 , 1 , 2 , 3", false},
      {"2 , 3 , 0 , 0 , 0 , 0 , 1 , 2 , 3 , x", false},
      {"2 ; 3 ; 0 ; 0 ; 0 ; 0 ; 1 ; 2 ; 3 ; 4", false},
      {"maximised", false},
  };
  for (const Case& c : cases) {
    CTempDir dir;
    WriteFileBytes(dir / "OSTRIVANE.INI", std::string("[Window]\r\nPlacement=") + c.text + "\r\n");
    CAppSettings settings(dir.Path());
    settings.Load();
    EXPECT_EQ(settings.PlacementValid(), c.valid) << c.text;
    EXPECT_EQ(settings.Placement().m_nLength, 44u);
    // The bottom edge is the tenth number, 4 in the valid texts. A refused text leaves it at 0,
    // while the length stays 44 either way.
    EXPECT_EQ(settings.Placement().m_nBottom, c.valid ? 4 : 0) << c.text;
  }
}

// The usable range is 1024 to 10485760 with both ends included: 1023 and 10485761 fall back to
// 1048576, while the two limits are taken as they are.
TEST(AppSettings, UnusableBufferSizesAreUsedAsTheDefaultUntilSaved) {
  struct Case {
    const char* text;
    uint32_t used;
    const char* inFileAfterLoad;
  } cases[] = {
      {"0", 1048576u, "0"},
      {"1023", 1048576u, "1023"},
      {"1024", 1024u, "1024"},
      {"10485760", 10485760u, "10485760"},
      {"10485761", 1048576u, "10485761"},
      {"-1", 1048576u, "-1"},
      // Without digits the read gives 0, which is not usable either; the file keeps
      // the user's text until the settings are saved.
      {"lots", 1048576u, "lots"},
  };
  for (const Case& c : cases) {
    CTempDir dir;
    const std::string path = dir / "OSTRIVANE.INI";
    WriteFileBytes(path, std::string("[Param]\r\nFileBuffSize=") + c.text + "\r\n");
    CAppSettings settings(dir.Path());
    settings.Load();
    EXPECT_EQ(settings.FileBuffSize, c.used) << c.text;
    // This has to be checked before Save, which replaces the text. For "1023" the member already
    // holds 1048576 while the file still says 1023.
    EXPECT_EQ(settings.ReadString("Param", "FileBuffSize"), c.inFileAfterLoad) << c.text;
    EXPECT_TRUE(settings.Save());
    // The fallback of 0 is not an expected value in any case, so a key that Save failed to write
    // could not pass unnoticed.
    EXPECT_EQ(settings.ReadUInt("Param", "FileBuffSize", 0), c.used) << c.text;
  }
}

TEST(AppSettings, SaveWritesPlacementBufferSizeAndSwitchForTheNextStart) {
  CTempDir dir;
  WriteFileBytes(dir / "OSTRIVANE.INI", "; kept\r\n[Window]\r\nPlacement=\r\n");
  {
    // The block ends this object's life before the file is read, so what follows sees just what a
    // next start would find on disk.
    CAppSettings settings(dir.Path());
    settings.Load();
    CWindowPlacement placement;
    // The length is no part of the stored text. The line expected below begins with the flags, 2,
    // and this 0 appears nowhere in it.
    placement.m_nLength = 0;
    placement.m_nFlags = 2;
    placement.m_nShowCmd = 3;
    placement.m_nMinX = -1;
    placement.m_nMinY = -2;
    placement.m_nMaxX = -3;
    placement.m_nMaxY = -4;
    placement.m_nLeft = 100;
    placement.m_nTop = 200;
    placement.m_nRight = 900;
    placement.m_nBottom = 700;
    settings.SetPlacement(placement);
    settings.FileBuffSize = 2048 * 1024;
    settings.LastRunDate = 1;
    EXPECT_TRUE(settings.Save());
  }
  const std::string file = ReadFileBytes(dir / "OSTRIVANE.INI");
  // The placement is replaced where it stood and the comment line above it survives. The sections
  // that were missing follow at the end, and 2048 * 1024 is written out as 2097152.
  EXPECT_EQ(file,
            "; kept\r\n"
            "[Window]\r\n"
            "Placement=2 , 3 , -1 , -2 , -3 , -4 , 100 , 200 , 900 , 700\r\n"
            "[Param]\r\n"
            "FileBuffSize=2097152\r\n"
            "LastRunDate=1\r\n"
            "[UserDefine]\r\n");
  CAppSettings again(dir.Path());
  again.Load();
  // A second Load finds every key it needs, so it must not touch the file. Otherwise each start
  // would rewrite it.
  EXPECT_EQ(ReadFileBytes(dir / "OSTRIVANE.INI"), file);
  ASSERT_TRUE(again.PlacementValid());
  EXPECT_EQ(again.Placement().m_nMinY, -2);
  EXPECT_EQ(again.Placement().m_nBottom, 700);
  EXPECT_EQ(again.FileBuffSize, 2097152u);
  EXPECT_EQ(again.LastRunDate, 1);
}

// Three numbers are no valid placement, so there is nothing to save for that key. Writing the
// zeros held in memory would destroy the user's text, yet the other values must still be saved.
TEST(AppSettings, SaveWithoutAKnownPlacementKeepsTheOneInTheFile) {
  CTempDir dir;
  const std::string path = dir / "OSTRIVANE.INI";
  WriteFileBytes(path, "[Window]\r\nPlacement=1 , 2 , 3\r\n");
  CAppSettings settings(dir.Path());
  settings.Load();
  ASSERT_FALSE(settings.PlacementValid());
  settings.LastRunDate = 1;
  EXPECT_TRUE(settings.Save());
  EXPECT_EQ(settings.ReadString("Window", "Placement"), "1 , 2 , 3");
  EXPECT_EQ(settings.ReadInt("Param", "LastRunDate", 0), 1);
}

// Lookups return at most 4999 bytes and do not split a UTF-8 character. In the second value the
// limit would keep just the first of the character's three bytes, so the whole character goes and
// 4998 bytes remain.
TEST(AppSettings, UserDefineValuesAreCutAt4999BytesOnACharacterBoundary) {
  CTempDir dir;
  const std::string ascii(6000, 'x');
  // "予" takes bytes 4998 to 5000, so byte 4999 lies inside it.
  const std::string japanese = std::string(4998, 'y') + "予" + std::string(999, 'z');
  WriteFileBytes(dir / "OSTRIVANE.INI",
                 "[UserDefine]\r\nLONG=" + ascii + "\r\nJP=" + japanese + "\r\n");
  CAppSettings settings(dir.Path());
  settings.Load();
  EXPECT_EQ(settings.ReadString("UserDefine", "long"), ascii.substr(0, 4999));
  EXPECT_EQ(settings.ReadString("UserDefine", "jp"), std::string(4998, 'y'));
  // The length limit concerns the value returned; the key of an overlong value still counts as
  // present.
  EXPECT_TRUE(settings.KeyExists("UserDefine", "LONG"));
}

TEST(AppSettings, FileLivesInTheSettingsFolder) {
  CTempDir dir;
  const std::string home = dir / "home";
  // Set before the object is built, because the default constructor is given no folder and has to
  // find it in the environment. Neither the folder nor the file needs to exist, since Load is not
  // called.
  CScopedEnv env("OSTRIVANE_HOME", home.c_str());
  CAppSettings settings;
  EXPECT_EQ(settings.SettingsFolder(), home);
  EXPECT_EQ(settings.IniPath(), home + "/OSTRIVANE.INI");
  // This is the name of the running test executable, so renaming that target means changing the
  // two expectations here.
  EXPECT_EQ(settings.ProgramName(), "settings_tests");
  EXPECT_EQ(settings.ProgramPath(), settings.ProgramFolder() + "/settings_tests");
  EXPECT_EQ(settings.WindowsFolder(), "/usr/share/sounds");
  // A settings folder at the root gets no doubled separator.
  EXPECT_EQ(CAppSettings("/").IniPath(), "/OSTRIVANE.INI");
}

// Callers can then append "/" and a name to the folder without doubling the separator, even when
// TMPDIR itself ends in one.
TEST(AppSettings, TemporaryFolderHasNoTrailingSeparator) {
  CTempDir dir;
  CScopedEnv env("TMPDIR", (dir.Path() + "/").c_str());
  EXPECT_EQ(CAppSettings(dir.Path()).TempFolder(), dir.Path());
}

}  // namespace
}  // namespace ostrivane
