// The host with real plug-in files: discovery and loading with their failure texts,
// one unload per load, the saved blocks through a plug-in's own functions in the
// stored form, reconciliation when a plug-in file is removed, the settings button,
// and the text expansion lent to the plug-ins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <cstring>

#include "core/text.h"
#include "plugin/change_str.h"
#include "plugin/plugin_settings.h"
#include "plugin/plugin_table.h"
#include "settings/app_settings.h"
#include "settings/archive_stream.h"
#include "settings/document.h"
#include "settings/settings_test_support.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "plugin/test_plugins.h"

namespace ostrivane {
namespace {

using test::CRefBytes;
using test::PlaceTestPlugins;

// One string per line, without its line break. A file that does not exist gives an empty list, so
// a record that was not written reads as no calls.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PluginHostTest : public ::testing::Test {
 protected:
  std::string Folder(const std::vector<std::string>& names) {
    PlaceTestPlugins(m_folder, names);
    return m_folder;
  }

  // Unlinks the plug-in files by name and ignores those that are not there. A loop that fills the
  // folder anew calls this first, so a plug-in used in such a loop must be named here or it stays
  // for the next case.
  void RemoveFolder() {
    for (const char* name : {"minimal", "noinfo", "recorder", "broken", "thrower"}) ::unlink((m_folder + "/" + name + ".osv").c_str());
  }

  // The order of these members matters: m_folder and m_record are built from m_dir, and
  // m_recordEnv from m_record. The variable is thus set before a test body loads its first
  // plug-in.
  test::CTempDir m_dir;
  const std::string m_folder = m_dir / "program";
  const std::string m_record = m_dir / "calls.txt";
  test::CScopedEnv m_recordEnv{"OSV_TEST_RECORD", m_record.c_str()};
  test::CFakeClock m_clock;
};

TEST_F(PluginHostTest, LoadsEveryPluginOfTheFolderSortedWithoutCaseAndGreetsItFirst) {
  Folder({"recorder", "minimal"});
  // A second file whose name differs only in case stands for the same plug-in.
  test::WriteFileBytes(m_folder + "/Minimal.osv", test::ReadFileBytes(test::TestPluginPath("minimal")));
  // Neither a file with another extension nor a folder named like a plug-in may be loaded or make
  // the load fail.
  test::WriteFileBytes(m_folder + "/notes.txt", "not a plug-in");
  ::mkdir((m_folder + "/folder.osv").c_str(), 0755);
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  ASSERT_EQ(table.GetCount(), 2);
  // Compared without case, because either minimal.osv or Minimal.osv may be the one that was kept.
  EXPECT_TRUE(EqualsNoCase(table.GetNameAt(0), "minimal"));
  EXPECT_EQ(table.GetNameAt(1), "recorder");
  // Find ignores case and gives the index in sorted order, or -1 for a name that is not loaded.
  EXPECT_EQ(table.Find("RECORDER"), 1);
  EXPECT_EQ(table.Find("other"), -1);
  // Before anything else the plug-in knows the callback and the interface version.
  EXPECT_EQ(ReadLines(m_record), (std::vector<std::string>{"recorder SetChangeStrFunc", "recorder Version 2"}));
  EXPECT_EQ(table.At(1)->Title(), "recorder title");
  EXPECT_EQ(table.At(1)->Info(), "recorder: a plug-in the tests load");
}

TEST_F(PluginHostTest, AnUnusableFileLeavesNoPluginAndSaysWhy) {
  struct Case {
    const char* what;
    std::vector<std::string> plugins;
    std::string extraFile;  // a file "broken.osv" with these bytes, when not empty
    std::string message;
  };
  const std::string broken = m_folder + "/broken.osv";
  const std::string noinfo = m_folder + "/noinfo.osv";
  // In the second case "minimal" sorts before "noinfo" and is loaded by the time the failure
  // comes. The count of 0 afterwards shows that a failed load also drops the plug-ins that had
  // loaded well.
  const std::vector<Case> cases = {
      {"not a shared library", {"minimal"}, "plain text", broken + "\nプラグインファイルがロードできません"},
      {"a required export missing", {"minimal", "noinfo"}, "", noinfo + "\n関数 BK_GetInfo が存在しません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A broken.osv left from the first case would sort before noinfo.osv and fail the second case
    // with the wrong message.
    RemoveFolder();
    Folder(c.plugins);
    if (!c.extraFile.empty()) test::WriteFileBytes(broken, c.extraFile);
    CPluginTable table;
    std::string message;
    EXPECT_FALSE(table.LoadFolder(m_folder, m_clock, message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(table.GetCount(), 0);
  }
}

// Counts the opens and closes of the system's loader under it.
struct CLoadCounts {
  int opened = 0;
  int closed = 0;
};
// Passes the calls on to a real CSharedLibrary and counts the opens that succeeded and the closes
// that end them. The counts live outside the object, because the table owns the libraries and
// destroys them before the test looks at the numbers.
class CCountingLibrary final : public ISharedLibrary {
 public:
  explicit CCountingLibrary(CLoadCounts& counts) : m_counts(counts) {}
  // A library destroyed while open still counts as closed. If Close ran earlier, m_bOpen is
  // already false and the count does not move again.
  ~CCountingLibrary() override { Close(); }
  bool Open(const std::string& path, std::string& error) override {
    // Opening again ends the earlier open first, which keeps the two counts in step.
    Close();
    m_bOpen = m_library.Open(path, error);
    if (m_bOpen) ++m_counts.opened;
    return m_bOpen;
  }
  void* Symbol(const char* name) override { return m_library.Symbol(name); }
  void Close() override {
    // An open that failed left m_bOpen false, so closing after it is not counted.
    if (m_bOpen) ++m_counts.closed;
    m_bOpen = false;
    m_library.Close();
  }

 private:
  CLoadCounts& m_counts;
  CSharedLibrary m_library;
  bool m_bOpen = false;
};

TEST_F(PluginHostTest, EveryLibraryOpenedIsClosedExactlyOnce) {
  for (const bool withBroken : {false, true}) {
    SCOPED_TRACE(withBroken ? "a load that fails" : "loads that succeed");
    RemoveFolder();
    Folder(withBroken ? std::vector<std::string>{"minimal", "noinfo", "recorder"}
                      : std::vector<std::string>{"minimal", "recorder"});
    CLoadCounts counts;
    {
      // The table gets its library objects from this factory. They hold a reference to counts, so
      // counts is declared outside the block and outlives the table.
      CPluginTable table([&] { return std::make_unique<CCountingLibrary>(counts); });
      std::string message;
      EXPECT_EQ(table.LoadFolder(m_folder, m_clock, message), !withBroken);
      // Two in both runs. With noinfo present, minimal and noinfo are opened, and the export
      // noinfo lacks stops the load before recorder is reached.
      EXPECT_EQ(counts.opened, 2);
      table.UnloadAll();
      EXPECT_EQ(table.GetCount(), 0);
    }
    // Checked after the block, so closes made by the table's destructor are included as well as
    // those of UnloadAll.
    EXPECT_EQ(counts.closed, counts.opened);
  }
}

TEST_F(PluginHostTest, ATitleWithoutTerminatorIsCutNotOverrun) {
  Folder({"longtitle"});
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  // The title has no zero byte within its kPluginTitleBytes bytes, so reading must stop at that
  // length instead of looking for a terminator.
  EXPECT_EQ(table.At(0)->Title(), std::string(kPluginTitleBytes, 'T'));
}

TEST_F(PluginHostTest, WhatAPluginThrowsStopsAtTheBoundaryAsARefusal) {
  Folder({"thrower"});
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  // An exception from a plug-in must not travel on into the host. Each call that throws comes back
  // as an ordinary answer instead: empty text, or 0, which the callers take as a refusal.
  CPginAPI& plugin = *table.At(0);
  EXPECT_EQ(plugin.Greet(), "thrower");
  EXPECT_EQ(plugin.Info(), "");
  BK_SaveData block{};
  // Asks for two elements, so that AllocArray has something to make. The data pointer must still
  // be null after the throw.
  block.size = 2;
  plugin.AllocArray(block);
  EXPECT_EQ(block.data, nullptr);
  EXPECT_EQ(plugin.InputParam(nullptr, block, 1, 1), 0);
  EXPECT_EQ(plugin.OnStart(CPginRunArgs{}, block), 0);
  EXPECT_EQ(plugin.OnCopy("a", "b", "c", "d", "", "f"), 0);
  // This call has no result to compare; the test only needs it to return without letting an
  // exception out.
  plugin.OnEnd(1, 1);
  // The calls it lacks give their substitutes.
  EXPECT_EQ(plugin.OnStandby(CPginRunArgs{}, block), 1);
  // A call the plug-in does not export counts as agreement, 1, whereas a call that throws counts
  // as 0.
  EXPECT_EQ(plugin.InputParamOK(nullptr, block, 1, 1), 1);
}

// A copy list of three items, every one listing the plug-ins of table.
CCopyDirList ThreeItems(CPluginTable& table) {
  // ReconcilePlugins adds a selection for each plug-in in the table's order, so an index into
  // m_pgin matches the table's index. A block is freed through its plug-in, so the list must go
  // before the table; the tests declare the table first for that.
  CCopyDirList list;
  for (int i = 1; i <= 3; ++i) {
    CCopyDirInfo item;
    item.m_strSrcDir = "/src" + std::to_string(i);
    item.m_strDstDir = "/dst" + std::to_string(i);
    ReconcilePlugins(item.m_prm.m_pgin, &table);
    list.m_items.Add(item);
  }
  return list;
}

// Reads the bytes of a block that holds exactly one element. Any other shape gives a text such as
// "(0 elements)", so a failed comparison shows what was found.
std::string Payload(const BK_SaveData& block) {
  if (block.size != 1 || !block.data) return "(" + std::to_string(block.size) + " elements)";
  const BK_SaveData& element = static_cast<const BK_SaveData*>(block.data)[0];
  return std::string(static_cast<const char*>(element.data), static_cast<size_t>(element.size));
}

TEST_F(PluginHostTest, TheSettingsButtonAsksThePluginThenEveryItemInOrder) {
  Folder({"recorder"});
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  CCopyDirList list = ThreeItems(table);
  // The button works on a copy of the second item's selections. Only this copy receives the chosen
  // settings; the list's own blocks are reached through the InputParamOK calls.
  CPginList working = list.m_items[1].m_prm.m_pgin;
  test::CScopedEnv input("OSV_TEST_INPUT", "chosen");
  ::unlink(m_record.c_str());
  EXPECT_EQ(PressPluginSettings({.table = table, .list = list, .working = working, .line = 0, .item = 1}),
            EPluginSettingsResult::kAccepted);
  // Item indexes start at 0, but the plug-in is given numbers from 1, so item 1 appears as 2/3.
  // InputParam runs once, and InputParamOK then runs for all three items, not just the one being
  // edited.
  EXPECT_EQ(ReadLines(m_record), (std::vector<std::string>{"recorder InputParam 2/3", "recorder InputParamOK 1/3",
                                                           "recorder InputParamOK 2/3", "recorder InputParamOK 3/3"}));
  EXPECT_EQ(Payload(working[0].m_block), "chosen");
  // After acceptance the param2 set in each item's own block stays in the list.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.m_items[i].m_prm.m_pgin[0].m_block.param2, 1);

  EXPECT_EQ(PressPluginSettings({.table = table, .list = list, .working = working, .line = 0, .item = 3}),
            EPluginSettingsResult::kNoItem);
  EXPECT_EQ(PressPluginSettings({.table = table, .list = list, .working = working, .line = 1, .item = 0}),
            EPluginSettingsResult::kNotAvailable);
}

TEST_F(PluginHostTest, ARefusalOrACancelPutsBackTheListAndTheWorkingBlock) {
  Folder({"refuser"});
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "refused by item 3");
    // Each pass builds its list anew, so nothing from the refused press can carry over into the
    // cancelled one.
    CCopyDirList list = ThreeItems(table);
    CPginList working = list.m_items[0].m_prm.m_pgin;
    test::CScopedEnv refuse("OSV_TEST_REFUSE_ITEM", "3");
    test::CScopedEnv cancelled("OSV_TEST_CANCEL", cancel ? "1" : nullptr);
    ::unlink(m_record.c_str());
    EXPECT_EQ(PressPluginSettings({.table = table, .list = list, .working = working, .line = 0, .item = 0}),
              cancel ? EPluginSettingsResult::kCancelled : EPluginSettingsResult::kRefused);
    // A refusal by item 3 comes after one InputParam and three InputParamOK calls, which makes 4
    // lines. A cancel ends the press after InputParam, so there is 1.
    EXPECT_EQ(ReadLines(m_record).size(), cancel ? 1u : 4u);
    EXPECT_EQ(working[0].m_block.size, 0);
    EXPECT_EQ(working[0].m_block.param1, 0);
    // Items 1 and 2 had already been asked when item 3 refused, so their blocks have to be put
    // back too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.m_items[i].m_prm.m_pgin[0].m_block.param2, 0) << i;
  }
}

TEST_F(PluginHostTest, APluginWithoutSettingsKeepsAnEmptyBlockStoredAsTwentyEightZeroBytes) {
  Folder({"minimal"});
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  CCopyDirList list = ThreeItems(table);
  CPginList working = list.m_items[0].m_prm.m_pgin;
  EXPECT_EQ(PressPluginSettings({.table = table, .list = list, .working = working, .line = 0, .item = 0}),
            EPluginSettingsResult::kNotAvailable);
  CArchiveWriter out;
  WritePluginList(out, working);
  CRefBytes expected;
  // The row holds the list count, the enabled flag, the name, one more number and the block
  // header. An empty block is still written as a header of 28 zero bytes, the size of the seven
  // numbers a filled block starts with.
  expected.Count(1).Int(0).Str("minimal").Int(0).Raw(std::string(28, '\0'));
  EXPECT_EQ(out.Bytes(), expected.Bytes());
}

// A selection the list gained when the plug-in was found belongs to that plug-in: what
// its settings put there is copied deeply with the item and freed through it.
TEST_F(PluginHostTest, ASelectionAddedForALoadedPluginKeepsItsBlockThroughCopies) {
  Folder({"recorder"});
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  CCopyDirList list = ThreeItems(table);
  CPginUser& selection = list.m_items[0].m_prm.m_pgin[0];
  test::CScopedEnv input("OSV_TEST_INPUT", "kept");
  // Fills the block inside the list directly, without the button, so the copy below has plug-in
  // memory to duplicate.
  ASSERT_EQ(table.At(0)->InputParam(nullptr, selection.m_block, 1, 3), 1);
  const CCopyDirList copy = list;
  const BK_SaveData& copied = copy.m_items[0].m_prm.m_pgin[0].m_block;
  EXPECT_EQ(Payload(copied), "kept");
  // Equal content at a different address shows a deep copy. With a shared pointer, freeing the
  // first list would leave the copy pointing at freed memory.
  EXPECT_NE(copied.data, selection.m_block.data);
  // Destroys the original items, so the references selection and copied must be treated
  // differently from here on: selection is dead, while the copy's block must still read "kept".
  list = CCopyDirList{};
  EXPECT_EQ(Payload(copy.m_items[0].m_prm.m_pgin[0].m_block), "kept");
}

// The blocks a plug-in made are stored byte for byte and read back through its own
// functions; when its file is gone, its selections go and the rest reads as before.
TEST_F(PluginHostTest, StoredBlocksReadBackAndGoWithTheirPluginFile) {
  Folder({"recorder", "minimal"});
  const std::string doc = m_dir / "list.qvn";
  {
    // This table lives only in the inner block, so the plug-ins are unloaded before recorder.osv
    // is removed and the folder is loaded again.
    CPluginTable table;
    std::string message;
    ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
    CQuorvelinDoc document(&table);
    document.m_list = ThreeItems(table);
    CPginList& item1 = document.m_list.m_items[0].m_prm.m_pgin;
    ASSERT_EQ(item1[1].m_strName, "recorder");
    // New selections start disabled, so setting the flag makes its trip through the file visible.
    item1[1].m_bEnabled = 1;
    test::CScopedEnv input("OSV_TEST_INPUT", "abc");
    ASSERT_EQ(table.At(1)->InputParam(nullptr, item1[1].m_block, 1, 3), 1);

    CArchiveWriter out;
    WritePluginList(out, item1);
    CRefBytes expected;
    // "minimal" sorts first and comes out as an empty block. Because its header has the full size,
    // the reader finds the next plug-in's entry right behind it.
    expected.Count(2).Int(0).Str("minimal").Int(0).Raw(std::string(28, '\0'));
    expected.Int(1).Str("recorder").Int(1);
    expected.Int(1).Int(0).Int(1).Int(0).Int(0).Int(0).Int(0);  // header: one element, param1 1
    // The element has its own header with its size, 3, in front. The payload "abc" follows
    // directly, without a terminator.
    expected.Int(3).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Raw("abc");
    EXPECT_EQ(out.Bytes(), expected.Bytes());
    std::string error;
    ASSERT_TRUE(document.OnSaveDocument(doc, error)) << error;

    // A second document reads the file while recorder is still loaded, so the block can be rebuilt
    // through that plug-in's own functions.
    CQuorvelinDoc again(&table);
    ASSERT_EQ(again.OnOpenDocument(doc, message), EDocOpenResult::kOpened) << message;
    EXPECT_EQ(Payload(again.m_list.m_items[0].m_prm.m_pgin[1].m_block), "abc");
    EXPECT_EQ(again.m_list.m_items[0].m_prm.m_pgin[1].m_bEnabled, 1);
  }
  ASSERT_EQ(::unlink((m_folder + "/recorder.osv").c_str()), 0);
  CPluginTable table;
  std::string message;
  ASSERT_TRUE(table.LoadFolder(m_folder, m_clock, message)) << message;
  CQuorvelinDoc document(&table);
  ASSERT_EQ(document.OnOpenDocument(doc, message), EDocOpenResult::kOpened) << message;
  ASSERT_EQ(document.m_list.m_items.GetSize(), 3);
  // The stored recorder entries must be read past exactly, although no plug-in claims them. A
  // wrong length in item 1 would garble the folders of items 2 and 3.
  for (int i = 0; i < 3; ++i) {
    const CCopyDirInfo& item = document.m_list.m_items[i];
    EXPECT_EQ(item.m_strSrcDir, "/src" + std::to_string(i + 1));
    ASSERT_EQ(item.m_prm.m_pgin.GetSize(), 1);
    EXPECT_EQ(item.m_prm.m_pgin[0].m_strName, "minimal");
  }
}

TEST(PluginChangeStr, CopiesAtMostTheBufferLessOneWholeCharacters) {
  struct Case {
    std::string text;
    int size;
    std::string expected;
  };
  // The size includes the terminator, and あ takes three UTF-8 bytes. Size 7 holds two of them plus
  // the zero; size 6 leaves 5 bytes, so only one fits whole; size 3 leaves 2 bytes and none fits.
  const std::vector<Case> cases = {
      {"abc", 10, "abc"}, {"abc", 3, "ab"},       {"abc", 1, ""},
      {"あい", 7, "あい"}, {"あい", 6, "あ"},      {"あい", 3, ""},
      {"aあ", 3, "a"},    {"", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.size));
    // Filled with X so that a forgotten terminator shows up as extra characters in the comparison.
    std::string buffer(16, 'X');
    CopyToBuffer(c.text, buffer.data(), c.size);
    EXPECT_EQ(std::string(buffer.c_str()), c.expected);
  }
  std::string untouched = "XY";
  // With size 0 there is no room even for the terminator, so nothing may be written.
  CopyToBuffer("abc", untouched.data(), 0);
  EXPECT_EQ(untouched, "XY");
}

TEST(PluginChangeStr, TheCallbackExpandsAndNamesTheMissingKey) {
  test::CTempDir dir;
  CAppSettings settings(dir.Path());
  test::CFakeClock clock;
  CChangeStrSource source(settings, clock);
  source.SetFolders("/home/me/src", "/backup/dst");
  char output[64];
  char missing[8];
  {
    // HostChangeStr takes no source argument; it uses the one installed while this object lives.
    // The block's end removes it again, which the last call of the test relies on.
    CInstalledChangeStr installed(source);
    std::memset(missing, 'X', sizeof missing);
    // An unknown key expands to nothing, so "a<{nokey}b" becomes "ab". The key is reported without
    // its brackets.
    HostChangeStr("a<{nokey}b", output, sizeof output, missing, sizeof missing);
    EXPECT_STREQ(output, "ab");
    EXPECT_STREQ(missing, "nokey");
    // A key longer than the buffer is cut and still terminated.
    HostChangeStr("<{averylongkey}", output, sizeof output, missing, sizeof missing);
    // The buffer has 8 bytes: seven characters, "averylo", and the terminator.
    EXPECT_STREQ(missing, "averylo");
    // Output size 1 has room for the terminator alone. No key is unknown in this text, so missing
    // must be emptied and not keep the name from the call before.
    HostChangeStr("abc", output, 1, missing, sizeof missing);
    EXPECT_STREQ(output, "");
    EXPECT_STREQ(missing, "");
  }
  // With no source installed nothing is expanded.
  HostChangeStr("abc", output, sizeof output, missing, sizeof missing);
  // The output is still written as an empty string, so a plug-in does not read old buffer
  // contents.
  EXPECT_STREQ(output, "");
}

}  // namespace
}  // namespace ostrivane
