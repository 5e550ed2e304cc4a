/*
 * Checks the file that carries the favourite settings and the five input histories from one run to
 * the next. The tests build files byte by byte with CRefBytes, or let one CDefaultsFile write and
 * another read, and compare the results with the bytes, the trace and the messages recorded. A
 * missing file is a normal first start and brings the built-in seeds, whereas a damaged one is
 * deleted and leaves everything empty. The last tests cover the questions asked before the
 * favourite is stored, recalled or reset, with the answers queued in the recorder beforehand.
 */
#include "settings/defaults_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diag/trace_log.h"
#include "platform/file_io.h"
#include "settings/settings_test_support.h"
#include "support/fake_clock.h"
#include "support/message_recorder.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::AppendDefaultItem;
using test::AppendSampleItem;
using test::CFakeClock;
using test::CFakePluginTable;
using test::CMessageRecorder;
using test::CRefBytes;
using test::CTempDir;
using test::ReadFileBytes;
using test::SampleItem;
using test::WriteFileBytes;

using Entries = std::vector<std::string>;

// Copies the texts in list order, most recent first, so that a history can be compared with a
// plain list in one step.
Entries EntriesOf(const CInputHistory& history) {
  Entries entries;
  for (const CInputBak& entry : history) entries.push_back(entry.m_strText);
  return entries;
}

// The built-in seeds, in list order.
const Entries kSeeds[kHistoryCount] = {
    {"c:\\work"},
    {"E:\\", "<?:\\<]"},
    {"*.cpp *.c *.h *.inl", "*.cpp *.c"},
    {"*.obj *.exe"},
    {"*.exe *.ncb *.sbr *.cnt *.ilk Debug*\\ Release*\\", "*.obj *.exe"},
};

// Appends the histories in the order of EInputHistory, each as a count followed by its strings,
// with no marker between them. Taking the array by reference makes the compiler insist on exactly
// kHistoryCount lists.
void AppendHistories(CRefBytes& b, const Entries (&histories)[kHistoryCount]) {
  for (const Entries& history : histories) {
    b.Count(static_cast<uint32_t>(history.size()));
    for (const std::string& entry : history) b.Str(entry);
  }
}

// A settings folder with the defaults file, a trace in a folder of its own and a
// message recorder.
class DefaultsFileTest : public ::testing::Test {
 protected:
  // The trace folder must exist before the log is set up in it. It also counts as an entry of
  // m_dir wherever a test counts those.
  void SetUp() override {
    std::filesystem::create_directory(m_dir / "trace");
    m_trace.Setup(CxLogFile::MakeBase(m_dir / "trace", "ostrivane"));
  }
  // Each call gives a new object on the same path, clock, trace and recorder, so a second call
  // after a Write stands for the next start of the program.
  CDefaultsFile Make(bool quiet = false, IPluginTable* plugins = nullptr) {
    return CDefaultsFile(m_path, m_clock,
                         {.plugins = plugins, .trace = &m_trace, .host = &m_host, .quiet = quiet});
  }
  // Joins whatever files the log has made, so the tests need not know their names. The text grows
  // over a test and the order of the files is not fixed, so look for a passage in it rather than
  // compare the whole.
  std::string TraceText() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "trace")) {
      text += ReadFileBytes(entry.path().string());
    }
    return text;
  }
  static void ExpectEmpty(const CDefaultsFile& defaults) {
    for (int i = 0; i < kHistoryCount; ++i) {
      EXPECT_EQ(defaults.History(static_cast<EInputHistory>(i)).GetSize(), 0) << i;
    }
    EXPECT_TRUE(defaults.m_favourite.SameSettings(CCopyDirInfo()));
    // SameSettings does not compare the folders, so the source folder needs a check of its own.
    EXPECT_EQ(defaults.m_favourite.m_strSrcDir, "");
  }

  // The order of these members matters: m_path is computed from m_dir and m_trace is built on
  // m_clock, and members are initialised in the order they are declared. The folder also outlives
  // the log that writes into it.
  CTempDir m_dir;
  std::string m_path = CDefaultsFile::PathIn(m_dir.Path());
  CFakeClock m_clock;
  CxLogFile m_trace{m_clock};
  CMessageRecorder m_host;
};

TEST_F(DefaultsFileTest, FirstStartSeedsTheHistoriesAndClosingWritesVersion7) {
  CDefaultsFile defaults = Make();
  ASSERT_TRUE(defaults.Read());
  for (int i = 0; i < kHistoryCount; ++i) {
    EXPECT_EQ(EntriesOf(defaults.History(static_cast<EInputHistory>(i))), kSeeds[i]) << i;
  }
  EXPECT_TRUE(defaults.m_favourite.SameSettings(CCopyDirInfo()));
  // Reading seeds the memory only; the file first appears with Write.
  EXPECT_FALSE(std::filesystem::exists(m_path));

  ASSERT_TRUE(defaults.Write());
  CRefBytes expected;
  // The header is the magic string, file version 7 and settings version 9. The default item and
  // the five histories follow.
  expected.Str(test::kRefMagic).Int(7).Int(9);
  AppendDefaultItem(expected);
  AppendHistories(expected, kSeeds);
  EXPECT_EQ(ReadFileBytes(m_path), expected.Bytes());
  EXPECT_TRUE(m_host.Shown().empty());
}

// Read succeeds with the seeds, as if nothing were there, and must not delete the folder as it
// would a damaged file.
TEST_F(DefaultsFileTest, AFolderInItsPlaceCountsAsNoFile) {
  std::filesystem::create_directory(m_path);
  CDefaultsFile defaults = Make();
  ASSERT_TRUE(defaults.Read());
  EXPECT_EQ(EntriesOf(defaults.History(kHistorySrcDir)), kSeeds[0]);
  EXPECT_TRUE(std::filesystem::is_directory(m_path));
}

// Every failed read deletes the file (read-only or not) and leaves the favourite at its
// defaults and the histories empty, without seeds. The program's own texts go to the
// trace; other failures are shown unless quiet.
TEST_F(DefaultsFileTest, FailedReadsDeleteTheFileAndEmptyEverything) {
  CRefBytes good;
  good.Str(test::kRefMagic).Int(7).Int(9);
  AppendDefaultItem(good);
  AppendHistories(good, kSeeds);
  CRefBytes version8;
  // 35 bytes are the old header: one length byte and 26 characters of magic, then two numbers of 4
  // bytes each. All that follows is valid, so the version number is the sole reason to refuse the
  // file.
  version8.Str(test::kRefMagic).Int(8).Int(9).Raw(good.Bytes().substr(35));
  CRefBytes otherMagic;
  // Skips just the 27 bytes of the magic string, its length byte included, and keeps both version
  // numbers.
  otherMagic.Str("quorvelin-20010119-MIRELDA").Raw(good.Bytes().substr(27));

  struct Case {
    const char* name;
    std::string bytes;
    bool quiet;
    std::string traced;  // the program's own text, or empty
    bool shown;
  };
  // A wrong version or magic goes to the trace even when messages are allowed. A file that ends
  // too early is shown instead, and an empty file belongs here too: unlike a missing one, it
  // counts as damaged.
  const std::vector<Case> cases = {
      {"version 8", version8.Bytes(), false, "ﾃﾞﾌｫﾙﾄﾌｧｲﾙのﾊﾞｰｼﾞｮﾝが違います\r\n" + m_path, false},
      {"other magic", otherMagic.Bytes(), false, "ﾃﾞﾌｫﾙﾄﾌｧｲﾙが壊れている可能性があります\r\n" + m_path, false},
      {"truncated", good.Bytes().substr(0, 200), false, "", true},
      {"truncated, quiet", good.Bytes().substr(0, 200), true, "", false},
      {"empty", "", false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(m_path, c.bytes);
    ::chmod(m_path.c_str(), 0444);
    // The recorder is shared by all the cases, so each one counts from where the previous one
    // stopped.
    const size_t shownBefore = m_host.Shown().size();
    CDefaultsFile defaults = Make(c.quiet);
    // An entry made before reading shows that a failed read also clears what was already in
    // memory.
    defaults.AddHistory(kHistorySrcDir, "/before");
    EXPECT_FALSE(defaults.Read());
    EXPECT_FALSE(std::filesystem::exists(m_path));
    ExpectEmpty(defaults);
    if (!c.traced.empty()) {
      // Texts traced by earlier cases are still in the log. The check holds because the two traced
      // cases expect different texts.
      EXPECT_NE(TraceText().find(c.traced), std::string::npos) << TraceText();
    }
    ASSERT_EQ(m_host.Shown().size(), shownBefore + (c.shown ? 1 : 0));
    if (c.shown) {
      const CMessageRecorder::CShown& shown = m_host.Shown().back();
      // A result of 0 from rfind with start 0 means that the text begins with this heading.
      EXPECT_EQ(shown.text.rfind("ｱｰｶｲﾌﾞ異常\n", 0), 0u) << shown.text;
      // The expected ending is 18 bytes long: the line feed, 12 letters and the 5 characters of
      // "(174)".
      EXPECT_EQ(shown.text.substr(shown.text.size() - 18), "\nQuorvelinDoc(174)");
      EXPECT_EQ(shown.icon, EMsgIcon::kError);
    }
  }
}

// A name that cannot be opened (a link to nothing): the program's own text goes to the
// trace with the system's error, and the name goes.
TEST_F(DefaultsFileTest, FileThatCannotBeOpenedIsTracedAndDeleted) {
  std::filesystem::create_symlink(m_dir / "nothing", m_path);
  CDefaultsFile defaults = Make();
  EXPECT_FALSE(defaults.Read());
  // Asking exists() would prove nothing, as it follows the link and is false for a dangling one
  // whether or not the link was deleted.
  EXPECT_FALSE(std::filesystem::is_symlink(m_path));
  ExpectEmpty(defaults);
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("ファイル読み込みオープンに失敗\r\n" + m_path + "\r\n"), std::string::npos) << trace;
  // The system's error 2 is "no such file": the name is there, but what it points to is not.
  EXPECT_NE(trace.find("ｴﾗｰNo:hex(2),dec(2)"), std::string::npos) << trace;
  EXPECT_TRUE(m_host.Shown().empty());
}

// Latin letters match in either case and the new spelling replaces the old one, so "D:\Work" takes
// the place of "d:\work". Text of nothing but blanks, ideographic ones included, is ignored, while
// blanks around other text are kept. Half-width and full-width kana count as different texts.
TEST_F(DefaultsFileTest, HistoryAddMovesTheTextToTheFront) {
  struct Case {
    const char* name;
    Entries before;
    std::string text;
    Entries after;
  };
  const std::vector<Case> cases = {
      {"same text in other case", {"x", "d:\\work", "y"}, "D:\\Work", {"D:\\Work", "x", "y"}},
      {"new text", {"x"}, "y", {"y", "x"}},
      {"blanks only", {"x"}, "  ", {"x"}},
      {"double-byte blanks only", {"x"}, "\xE3\x80\x80 \t\xE3\x80\x80", {"x"}},
      {"empty", {"x"}, "", {"x"}},
      {"kept as entered, blanks and all", {"x"}, " /a ", {" /a ", "x"}},
      {"kana compared exactly", {"ｱ", "ア"}, "ア", {"ア", "ｱ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDefaultsFile defaults = Make();
    // Each addition goes to the front, so the list is entered backwards to come out in the order
    // given; the assertion below confirms it before the real step.
    for (auto it = c.before.rbegin(); it != c.before.rend(); ++it) defaults.AddHistory(kHistoryCopyMask, *it);
    ASSERT_EQ(EntriesOf(defaults.History(kHistoryCopyMask)), c.before);
    defaults.AddHistory(kHistoryCopyMask, c.text);
    EXPECT_EQ(EntriesOf(defaults.History(kHistoryCopyMask)), c.after);
  }
}

// Adding does not trim, so the file receives all 60 entries. Once written, the list in memory
// holds the newest 50: e159 down to e110.
TEST_F(DefaultsFileTest, HistoriesAreWrittenWholeAndKeptAtFifty) {
  CDefaultsFile defaults = Make();
  for (int i = 0; i < 60; ++i) defaults.AddHistory(kHistoryIgnoreMask, "e" + std::to_string(100 + i));
  ASSERT_TRUE(defaults.Write());
  // The last history ends the file: its count and 60 entries of 5 bytes each.
  const std::string bytes = ReadFileBytes(m_path);
  // Each entry is a length byte and 4 characters, so the 60 entries take 300 bytes and the 2-byte
  // count stands just before them. 3C 00 is 60 with the low byte first.
  EXPECT_EQ(bytes.substr(bytes.size() - 60 * 5 - 2, 2), std::string("\x3C\x00", 2));
  EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("\x04") + "e100");
  const Entries inMemory = EntriesOf(defaults.History(kHistoryIgnoreMask));
  ASSERT_EQ(inMemory.size(), 50u);
  EXPECT_EQ(inMemory.front(), "e159");
  EXPECT_EQ(inMemory.back(), "e110");

  // Reading the 60 keeps the newest 50 too.
  CDefaultsFile again = Make();
  ASSERT_TRUE(again.Read());
  EXPECT_EQ(EntriesOf(again.History(kHistoryIgnoreMask)), inMemory);
  // Histories stored empty are seeded on reading.
  EXPECT_EQ(EntriesOf(again.History(kHistorySrcDir)), kSeeds[0]);
}

// The settings version decides how the item is read: below 9 m_bSubOfCopied comes out as 1, and
// from 8 on m_bSkipTopFiles comes out as 1. A version 6 file has no number of its own for this,
// and its item is read as version 6.
TEST_F(DefaultsFileTest, Version6And7FilesReadWithTheirSettingsVersion) {
  struct Case {
    int32_t fileVersion;
    int32_t settingsVersion;  // written in version 7 files only
    int32_t subOfCopied;
    int32_t skipTopFiles;
  };
  const Case cases[] = {{6, 6, 1, 0}, {7, 7, 1, 0}, {7, 8, 1, 1}, {7, 9, 0, 1}};
  const Entries histories[kHistoryCount] = {{"/src"}, {}, {"*.txt", "*.doc"}, {}, {"x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileVersion << "/" << c.settingsVersion);
    // Declared before the defaults that are given its address, so it outlives them.
    CFakePluginTable plugins{{"tolvane"}};
    CRefBytes file;
    file.Str(test::kRefMagic).Int(c.fileVersion);
    if (c.fileVersion == 7) file.Int(c.settingsVersion);
    AppendSampleItem(file, c.settingsVersion);
    AppendHistories(file, histories);
    WriteFileBytes(m_path, file.Bytes());

    CDefaultsFile defaults = Make(false, &plugins);
    ASSERT_TRUE(defaults.Read());
    EXPECT_EQ(defaults.m_nReadVersion, c.settingsVersion);
    // The sample item with these two flags set per case is the expected result; everything else
    // must come out alike from every version.
    CCopyDirInfo expected = SampleItem(plugins);
    expected.m_prm.m_bSubOfCopied = c.subOfCopied;
    expected.m_prm.m_bSkipTopFiles = c.skipTopFiles;
    EXPECT_TRUE(defaults.m_favourite.SameSettings(expected));
    EXPECT_EQ(defaults.m_favourite.m_prm.m_bSubOfCopied, c.subOfCopied);
    EXPECT_EQ(defaults.m_favourite.m_prm.m_bSkipTopFiles, c.skipTopFiles);
    // Compared separately because SameSettings passes over the folders.
    EXPECT_EQ(defaults.m_favourite.m_strDstDir, expected.m_strDstDir);
    EXPECT_EQ(test::CMallocBlocks::Payloads(defaults.m_favourite.m_prm.m_pgin[0].m_block),
              (Entries{"abc", ""}));
    // Only the empty histories are seeded.
    EXPECT_EQ(EntriesOf(defaults.History(kHistorySrcDir)), histories[0]);
    // The second and fourth lists were stored empty, so they come back as seeds while the lists
    // beside them keep their stored entries.
    EXPECT_EQ(EntriesOf(defaults.History(kHistoryDstDir)), kSeeds[1]);
    EXPECT_EQ(EntriesOf(defaults.History(kHistoryCopyMask)), histories[2]);
    EXPECT_EQ(EntriesOf(defaults.History(kHistoryNoCopyMask)), kSeeds[3]);
    EXPECT_EQ(EntriesOf(defaults.History(kHistoryIgnoreMask)), histories[4]);

    // Written back as version 7 with settings version 9.
    ASSERT_TRUE(defaults.Write());
    CDefaultsFile again = Make(false, &plugins);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.m_nReadVersion, 9);
    // The flag read from an older file must survive the step to version 9. A file of settings
    // version 8 gives 1, which is now stored as 1 and no longer depends on the version.
    EXPECT_EQ(again.m_favourite.m_prm.m_bSubOfCopied, c.subOfCopied);
  }
}

// A write that fails leaves the old file (here a folder in the way) and no temporary
// file. Waiting cannot mend that, so it fails without retrying.
TEST_F(DefaultsFileTest, FailedWriteKeepsTheOldFileAndEmptiesTheMemory) {
  std::filesystem::create_directory(m_path);
  CDefaultsFile defaults = Make();
  defaults.AddHistory(kHistorySrcDir, "/a");
  defaults.m_favourite.m_prm.m_bMove = 1;
  EXPECT_FALSE(defaults.Write());
  EXPECT_TRUE(std::filesystem::is_directory(m_path));
  // A leftover temporary file would raise this count above the two folders.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);  // the folder in the way and the trace folder
  EXPECT_EQ(m_clock.Slept(), 0u);
  EXPECT_NE(TraceText().find("ファイル書き込みオープンに失敗\r\n" + m_path), std::string::npos);
  EXPECT_TRUE(m_host.Shown().empty());
  // The memory is emptied although nothing reached the disk, so a second Write on the same object
  // could not save the entries after all.
  ExpectEmpty(defaults);
}

TEST_F(DefaultsFileTest, StoreAndRecallTheFavourite) {
  CDefaultsFile defaults = Make();
  CMessageRecorder host;
  CCopyDirInfo edit;
  edit.m_strSrcDir = "/from";
  edit.m_strDstDir = "/to";
  edit.m_strCopyMask = "*.txt";
  edit.m_prm.m_bMove = 1;

  // One queued answer serves one question. The later call without a queued answer is taken as
  // agreed to.
  host.QueueAnswer(EMsgAnswer::kNo);
  EXPECT_FALSE(defaults.StoreFavourite(edit, host));
  EXPECT_TRUE(defaults.m_favourite.SameSettings(CCopyDirInfo()));
  EXPECT_TRUE(defaults.StoreFavourite(edit, host));
  EXPECT_TRUE(defaults.m_favourite.SameSettings(edit));
  EXPECT_EQ(defaults.m_favourite.m_strSrcDir, "/from");
  ASSERT_EQ(host.Shown().size(), 2u);
  EXPECT_EQ(host.Shown()[0].text, "現在の設定内容を『お気に入り』として記憶します\nよろしいですか");
  EXPECT_EQ(host.Shown()[0].buttons, EMsgButtons::kYesNo);
  EXPECT_EQ(host.Shown()[0].icon, EMsgIcon::kQuestion);

  // Recall keeps the folders now entered in the view.
  CCopyDirInfo other;
  other.m_strSrcDir = "/now-src";
  int changes = 0;
  host.QueueAnswer(EMsgAnswer::kNo);
  // A refusal must leave the edited item alone and must not call the change callback, which would
  // report a change that never happened.
  EXPECT_FALSE(defaults.RecallFavourite(other, "/now-src", "/now-dst", host, [&] { ++changes; }));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(other.m_strCopyMask, "");
  EXPECT_TRUE(defaults.RecallFavourite(other, "/now-src", "/now-dst", host, [&] { ++changes; }));
  EXPECT_EQ(changes, 1);
  // The options now equal the favourite's although the folders differ: those come from the two
  // arguments, not from the stored "/from" and "/to".
  EXPECT_TRUE(other.SameSettings(edit));
  EXPECT_EQ(other.m_strSrcDir, "/now-src");
  EXPECT_EQ(other.m_strDstDir, "/now-dst");
  EXPECT_EQ(host.Shown().back().text, "現在の設定内容を『お気に入り』内容にします\nよろしいですか");
}

TEST_F(DefaultsFileTest, ResetToTheInitialStateAndOptionallyMakeItTheFavourite) {
  CDefaultsFile defaults = Make();
  CMessageRecorder host;
  CCopyDirInfo favourite;
  favourite.m_strCopyMask = "*.fav";
  defaults.m_favourite = favourite;
  CCopyDirInfo edit;
  edit.m_strCopyMask = "*.txt";
  edit.m_prm.m_nDateMode = 0;

  // No to the first question ends the call at once, so just one message is recorded here and the
  // second question is not asked.
  host.QueueAnswer(EMsgAnswer::kNo);
  EXPECT_FALSE(defaults.ResetToInitial(edit, "/s", "/d", host));
  EXPECT_EQ(edit.m_strCopyMask, "*.txt");

  // Yes, then No: the edit copy is the default item with the folders, the favourite stays.
  std::vector<std::string> order;
  host.QueueAnswer(EMsgAnswer::kYes);
  host.QueueAnswer(EMsgAnswer::kNo);
  EXPECT_TRUE(defaults.ResetToInitial(edit, "/s", "/d", host, [&] {
    order.push_back("changed after " + std::to_string(host.Shown().size()) + " questions");
  }));
  // One of the two questions belongs to the refused call above. The callback therefore runs after
  // the reset is agreed to but before the question about the favourite, which brings the total to
  // three.
  EXPECT_EQ(order, (std::vector<std::string>{"changed after 2 questions"}));
  EXPECT_TRUE(edit.SameSettings(CCopyDirInfo()));
  EXPECT_EQ(edit.m_strSrcDir, "/s");
  EXPECT_EQ(edit.m_strDstDir, "/d");
  EXPECT_EQ(defaults.m_favourite.m_strCopyMask, "*.fav");
  ASSERT_EQ(host.Shown().size(), 3u);
  EXPECT_EQ(host.Shown()[1].text, "現在の設定内容を初期状態にします\nよろしいですか");
  EXPECT_EQ(host.Shown()[2].text, "この初期状態内容を『お気に入り』として記憶しますか");

  // Yes and Yes: the favourite becomes the default item too, so a recall gives the
  // default options with the folders currently entered.
  edit.m_strCopyMask = "*.txt";
  EXPECT_TRUE(defaults.ResetToInitial(edit, "/s", "/d", host));
  EXPECT_TRUE(defaults.m_favourite.SameSettings(CCopyDirInfo()));
  // The favourite takes the default item without the folders "/s" and "/d", which go into the
  // edited item alone.
  EXPECT_EQ(defaults.m_favourite.m_strSrcDir, "");
  CCopyDirInfo recalled;
  recalled.m_prm.m_bMove = 1;
  EXPECT_TRUE(defaults.RecallFavourite(recalled, "/s2", "/d2", host));
  EXPECT_TRUE(recalled.SameSettings(CCopyDirInfo()));
  EXPECT_EQ(recalled.m_strSrcDir, "/s2");
}

}  // namespace
}  // namespace ostrivane
