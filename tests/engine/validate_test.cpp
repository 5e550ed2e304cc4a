/*
 * Checks how copy items are validated and prepared before a run. The fixture sets up folders,
 * settings and a message recorder and passes them to ValidateItem or ValidateList in a
 * CValidateEnv; the tests then look at the answer (1 or 0), the messages shown, the paths filled
 * into the item and the work folders made. Work folders of every call are collected in m_work,
 * whichever environment was used, so tables that make them clean up after each row to start again
 * with the same names. ValidateList prepares the items in order and then applies the rules that
 * concern several items at once.
 */
#include "engine/validate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/process_paths.h"
#include "settings/app_settings.h"
#include "support/fake_clock.h"
#include "support/message_recorder.h"
#include "support/temp_dir.h"

namespace ostrivane {
namespace {

using test::CFakeClock;
using test::CMessageRecorder;
using test::CScopedEnv;
using test::CTempDir;
using test::WriteFileBytes;

constexpr char kNoArchiver[] = "圧縮ツールである\nUNLHA32.DLL\nが見あたりません。";
constexpr char kCollision[] =
    "圧縮化で作成される圧縮ﾌｧｲﾙが同じ場所に同じ名前で重なっています\n"
    "他と重ならないように圧縮ﾌｧｲﾙ名を変えてください\n"
    "※（ｺﾋﾟｰ一覧）をまとめて１つにする場合の作成場所は１つめになります";
constexpr char kPackAllFirst[] =
    "（ｺﾋﾟｰ一覧）をまとめて１つにする場合は１つ目の設定を「圧縮する」に設定する必要があります";

// Answers whether an archiver is present with m_bFound and counts the questions in m_nLoads, so a
// test can prove that an item which does not pack never asks.
class CFakeArchiver : public IRunArchiver {
 public:
  bool Available() override {
    ++m_nLoads;
    return m_bFound;
  }
  std::string Extract(const std::string&, const std::string&, const std::string&) override { return "unused"; }
  std::string Pack(const std::string&, const std::string&, const std::string&) override { return "unused"; }
  bool m_bFound = true;
  int m_nLoads = 0;
};

// Works in another current folder for its lifetime.
class CCurrentFolder {
 public:
  // The old folder is read in the initializer list, before the body changes it.
  explicit CCurrentFolder(const std::string& folder) : m_old(CurrentFolder()) {
    EXPECT_EQ(::chdir(folder.c_str()), 0);
  }
  // Guards may be nested: they end in reverse order, so each returns to the folder that was
  // current when it began.
  ~CCurrentFolder() { EXPECT_EQ(::chdir(m_old.c_str()), 0); }

 private:
  std::string m_old;
};

// Uses lstat, so a link to a folder does not count. The permission bits must be exactly 0700; the
// set-id and sticky bits are not compared.
bool IsPrivateFolder(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
}

// The temporary folder is tmp and the settings folder home inside a fresh folder, which
// also holds an existing source folder src.
class ValidateTest : public ::testing::Test {
 protected:
  // Runs after the member initializers, so m_settings exists before the settings file does; BAR is
  // found only because the file is read later. The folder tmp is not made here, so validation has
  // to make a missing base itself.
  ValidateTest() {
    ::mkdir(m_home.c_str(), 0700);
    ::mkdir(m_src.c_str(), 0700);
    // The value holds a forbidden character that reaches a path only when the token "<{BAR}" is
    // expanded.
    WriteFileBytes(m_home + "/OSTRIVANE.INI", "[UserDefine]\r\nBAR=a|b\r\n");
  }

  CCopyDirInfo Item(const std::string& src, const std::string& dst) {
    CCopyDirInfo item;
    item.m_strSrcDir = src;
    item.m_strDstDir = dst;
    return item;
  }
  // Leaves the kind of work folder at its default, which places the folders in m_tmp.
  CCopyDirInfo PackingItem(const std::string& dst, bool packAll = false) {
    CCopyDirInfo item = Item(m_src, dst);
    item.m_prm.m_bPack = 1;
    item.m_prm.m_bPackAll = packAll;
    return item;
  }
  // The index is the item's place in the list, and 0 marks the first item. Successive calls share
  // m_env, so a packAllFolder set by one is still there in the next.
  int Validate(CCopyDirInfo& item, int index = 0) { return ValidateItem(item, m_masks, index, 1, m_env); }
  // The same environment with another host, for a table whose rows each count messages.
  CValidateEnv EnvWith(IMessageHost& host) {
    return CValidateEnv{.host = host,
                        .tokens = m_tokens,
                        .settings = m_settings,
                        .workFolders = m_work,
                        .clock = m_clock,
                        .archiver = &m_archiver};
  }
  // The texts shown, in order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& shown : m_host.Shown()) texts.push_back(shown.text);
    return texts;
  }

  CTempDir m_dir;
  std::string m_tmp = m_dir / "tmp";
  std::string m_home = m_dir / "home";
  std::string m_src = m_dir / "src";
  // Declared after m_tmp, whose text it needs, and holds TMPDIR at that folder for as long as the
  // fixture lives.
  CScopedEnv m_tmpEnv{"TMPDIR", m_tmp.c_str()};
  CAppSettings m_settings{m_home};
  CFakeClock m_clock;
  CTokenExpander m_tokens{m_settings, m_clock};
  CWorkFolders m_work;
  CMessageRecorder m_host;
  CFakeArchiver m_archiver;
  // Must stay below the members that EnvWith passes on, because members are initialized in the
  // order of their declaration.
  CValidateEnv m_env = EnvWith(m_host);
  CItemMasks m_masks;
};

TEST_F(ValidateTest, FoldersAreExpandedAndMadeFullPaths) {
  ::mkdir((m_dir / "work").c_str(), 0700);
  ::mkdir((m_dir / "work/docs").c_str(), 0700);
  ::mkdir((m_dir / "here").c_str(), 0700);
  const std::string here = m_dir / "here";
  CCurrentFolder cd(m_dir.Path());
  const struct {
    std::string srcDir, dstDir, cwd, src, dst;
  } cases[] = {
      {m_src + "/", m_dir / "out/", m_dir.Path(), m_src, m_dir / "out"},
      {"src", "out", m_dir.Path(), m_src, m_dir / "out"},
      // "<]" is the source's last folder, a relative name, so it lands in the current folder.
      {m_dir / "work/docs", "<]", here, m_dir / "work/docs", here + "/docs"},
      {m_src, "../bk/<]", here, m_src, m_dir / "bk/src"},
  };
  for (const auto& c : cases) {
    // Relative texts resolve against this folder. In the last row "<]" gives "src", and
    // "../bk/src" seen from "here" becomes bk/src beside it.
    CCurrentFolder inCase(c.cwd);
    CCopyDirInfo item = Item(c.srcDir, c.dstDir);
    ASSERT_EQ(Validate(item), 1) << c.srcDir << " -> " << c.dstDir;
    EXPECT_EQ(item.m_strSrc, c.src);
    EXPECT_EQ(item.m_strDst, c.dst);
    // Without packing or generations there is no detour: the work paths equal the real source and
    // destination.
    EXPECT_EQ(item.m_strSrcWork, c.src);
    EXPECT_EQ(item.m_strDstWork, c.dst);
  }
  EXPECT_TRUE(m_host.Shown().empty());
  EXPECT_TRUE(m_work.Folders().IsEmpty());
}

TEST_F(ValidateTest, AMissingSourceIsCreatedOnYesAndRefusedOnNo) {
  const std::string missing = m_dir / "new/source";
  const std::string question = "指定のコピー元フォルダにはアクセスできません\n" + missing +
                               "\n作成しますか？\n作成しないで処理を中断する場合は「いいえ」を押します";

  CCopyDirInfo refused = Item(missing, m_dir / "out");
  // The answer has to be queued before the call, which shows its question while it runs.
  m_host.QueueAnswer(EMsgAnswer::kNo);
  EXPECT_EQ(Validate(refused), 0);
  // After "No" the question is followed by a plain information message, and nothing is created.
  ASSERT_EQ(m_host.Shown().size(), 2u);
  EXPECT_EQ(m_host.Shown()[0].text, question);
  EXPECT_EQ(m_host.Shown()[0].icon, EMsgIcon::kQuestion);
  EXPECT_EQ(m_host.Shown()[0].buttons, EMsgButtons::kYesNo);
  EXPECT_EQ(m_host.Shown()[1].text, "指定のコピー元フォルダにはアクセスできません\n" + missing);
  EXPECT_EQ(m_host.Shown()[1].icon, EMsgIcon::kInformation);
  EXPECT_EQ(PathKind(missing), EPathKind::kNothing);

  CCopyDirInfo created = Item(missing, m_dir / "out");
  m_host.QueueAnswer(EMsgAnswer::kYes);
  EXPECT_EQ(Validate(created), 1);
  // The recorder keeps counting over both calls: two messages from the refusal and one question
  // now, with nothing after "Yes".
  EXPECT_EQ(m_host.Shown().size(), 3u);
  // The parent "new" was missing too, so both levels have been made.
  EXPECT_EQ(PathKind(missing), EPathKind::kFolder);
}

TEST_F(ValidateTest, ASourceThatIsALinkToAFolderIsTakenAsItIs) {
  const std::string link = m_dir / "linked";
  ASSERT_EQ(::symlink(m_src.c_str(), link.c_str()), 0);
  CCopyDirInfo item = Item(link, m_dir / "out");
  EXPECT_EQ(Validate(item), 1);
  EXPECT_TRUE(m_host.Shown().empty());
  // The path of the link is kept and not replaced by the folder it leads to.
  EXPECT_EQ(item.m_strSrc, link);
}

TEST_F(ValidateTest, ForbiddenCharactersAreRefusedAsExpanded) {
  const std::string comma = m_dir / "a,b";
  ::mkdir(comma.c_str(), 0700);
  // The folder exists, so it is refused for the comma in its name and not for being out of reach.
  CCopyDirInfo source = Item(comma, m_dir / "out");
  EXPECT_EQ(Validate(source), 0);
  // The typed text itself contains "<", which is forbidden in a finished path. The check must
  // therefore come after the expansion, and the message shows "a|b" in place of the token.
  CCopyDirInfo destination = Item(m_src, m_dir / "out/<{BAR}");
  EXPECT_EQ(Validate(destination), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "ｺﾋﾟｰ元ﾌｫﾙﾀﾞに利用できない文字「 \\,;*?\"<>| 」が含まれています\n" + comma,
                         "ｺﾋﾟｰ先ﾌｫﾙﾀﾞに利用できない文字「 \\,;*?\"<>| 」が含まれています\n" +
                             m_dir / "out/a|b"}));
  EXPECT_EQ(m_host.Shown()[1].icon, EMsgIcon::kInformation);
}

TEST_F(ValidateTest, SelectionTextsAreParsedOrRefusedWithTheirMessage) {
  const struct {
    std::string copy, noCopy, ignore, message;
  } cases[] = {
      {"*.txt;*.doc", "old/", "", ""},
      {"a|b", "", "", "ｺﾋﾟｰするﾌｧｲﾙ： に利用できない文字「 \\,;?\"<>| 」が含まれています\na|b"},
      {"", "x<y", "", "ｺﾋﾟｰしないﾌｧｲﾙ： に利用できない文字「 \\,;?\"<>| 」が含まれています\nx<y"},
      {"", "", "\"abc", "無視するﾌｧｲﾙ： の「\"」の対応が一致しません\n\"abc"},
  };
  for (const auto& c : cases) {
    // A recorder for each row lets the row expect exactly one message or none.
    CMessageRecorder host;
    CValidateEnv env = EnvWith(host);
    CCopyDirInfo item = Item(m_src, m_dir / "out");
    item.m_strCopyMask = c.copy;
    item.m_strNoCopyMask = c.noCopy;
    item.m_strIgnoreMask = c.ignore;
    CItemMasks masks;
    const int result = ValidateItem(item, masks, 0, 1, env);
    if (c.message.empty()) {
      EXPECT_EQ(result, 1) << c.copy;
      // These counts belong to the one row without a message: "*.txt;*.doc" gives two file masks,
      // and "old/" counts as a folder mask because of its trailing slash.
      EXPECT_EQ(masks.m_mskCopy.m_files.GetSize(), 2);
      EXPECT_EQ(masks.m_mskNoCopy.m_folders.GetSize(), 1);
      // The text after << is evaluated only when the check fails, that is when a message exists,
      // so indexing the first one is valid there.
      EXPECT_EQ(host.Shown().size(), 0u) << host.Shown()[0].text;
    } else {
      EXPECT_EQ(result, 0) << c.message;
      ASSERT_EQ(host.Shown().size(), 1u) << c.message;
      EXPECT_EQ(host.Shown()[0].text, c.message);
      EXPECT_EQ(host.Shown()[0].icon, EMsgIcon::kInformation);
    }
  }
}

TEST_F(ValidateTest, APackingItemNeedsTheArchiver) {
  CCopyDirInfo notFound = PackingItem(m_dir / "out");
  m_archiver.m_bFound = false;
  EXPECT_EQ(Validate(notFound), 0);
  CCopyDirInfo noLoader = PackingItem(m_dir / "out");
  // A null archiver is treated like one that cannot be found and gives the same message.
  m_env.archiver = nullptr;
  EXPECT_EQ(Validate(noLoader), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{kNoArchiver, kNoArchiver}));
  EXPECT_EQ(m_host.Shown()[0].icon, EMsgIcon::kInformation);
  // The refusal comes before any work folder is made.
  EXPECT_TRUE(m_work.Folders().IsEmpty());
  // An item that does not pack never loads it.
  m_env.archiver = &m_archiver;
  CCopyDirInfo plain = Item(m_src, m_dir / "out");
  EXPECT_EQ(Validate(plain), 1);
  // Only the first item asked. The second had no archiver to ask, and the last does not pack.
  EXPECT_EQ(m_archiver.m_nLoads, 1);
}

TEST_F(ValidateTest, WorkFoldersArePrivateAndMadeInTheChosenBase) {
  const std::string chosen = m_dir / "chosen";
  const std::string generations = m_dir / "gen";
  // Each row pairs the options with the bases expected. Kind 1 stands for the temporary folder, 2
  // for the settings folder and 3 for the folder typed in the option.
  const struct {
    bool pack;
    int32_t packKind;
    bool diff;
    int32_t diffKind;
    std::string pacBase, diffBase, workBase;  // empty: no such folder
  } cases[] = {
      {true, 1, false, 1, m_tmp, "", m_tmp},
      {true, 2, false, 1, m_home, "", m_home},
      {true, 3, false, 1, chosen, "", chosen},
      {true, 0, false, 1, m_tmp, "", m_tmp},  // an unknown kind acts as the temporary folder
      {false, 1, true, 3, "", generations, generations},
      // With both, the copy's work folder is made where the generations are kept.
      {true, 1, true, 2, m_tmp, m_home, m_home},
  };
  for (const auto& c : cases) {
    CCopyDirInfo item = Item(m_src, m_dir / "out");
    item.m_prm.m_bPack = c.pack;
    item.m_prm.m_nPackWorkKind = c.packKind;
    // Both typed folders are filled in for every row, so that it is the kind alone which decides
    // whether they are used.
    item.m_prm.m_strPackWorkDir = chosen;
    item.m_prm.m_bDiff = c.diff;
    item.m_prm.m_nDiffWorkKind = c.diffKind;
    item.m_prm.m_strDiffWorkDir = generations;
    ASSERT_EQ(Validate(item), 1) << c.packKind << "/" << c.diffKind;
    std::vector<std::string> expected;
    // An empty base demands an empty field. Otherwise the folder must exist with private access,
    // and its path joins the list that m_work is compared with.
    auto expect = [&](const std::string& field, const std::string& base, const char* name) {
      const std::string path = base.empty() ? "" : base + "/" + name;
      EXPECT_EQ(field, path);
      if (base.empty()) return;
      EXPECT_TRUE(IsPrivateFolder(path)) << path;
      expected.push_back(path);
    };
    // The order of these three calls matters, as the folders were added to m_work in the same
    // order. The last row expects quopac@0$fd in m_tmp, then quoDiff@0$fd and quobk@0$fd in
    // m_home.
    expect(item.m_strPacWork, c.pacBase, "quopac@0$fd");
    expect(item.m_strDiffWork, c.diffBase, "quoDiff@0$fd");
    expect(item.m_strDstWork, c.workBase, "quobk@0$fd");
    // The real destination stays as resolved; only m_strDstWork is turned to the work folder.
    EXPECT_EQ(item.m_strDst, m_dir / "out");
    EXPECT_EQ(std::vector<std::string>(m_work.Folders().begin(), m_work.Folders().end()), expected);
    EXPECT_TRUE(m_env.packAllFolder.empty());
    // Frees the names for the next row. Without it the next packing item in the same base would
    // get quopac@1$fd and miss the expected @0.
    ASSERT_TRUE(m_work.CleanUp(m_host));
  }
  EXPECT_TRUE(m_host.Shown().empty());
}

// The move-aside, log and work folders are used from wherever a run starts: one that
// the options use must be a full path or stand for the home folder, or the item is
// refused before anything is prepared. One the options do not use is not looked at.
TEST_F(ValidateTest, OptionFoldersInUseMustNotBeRelative) {
  const std::string home = m_dir / "userhome";
  CScopedEnv homeEnv("HOME", home.c_str());
  // Pointers to members let one loop run over all four options: "text" is the field to fill, "use"
  // switches the option on, and "work" is the field in which a resulting work folder is expected.
  const struct {
    const char* label;
    std::string CCopyPrm::*text;
    void (*use)(CCopyPrm&);
    std::string CCopyDirInfo::*work;  // the work folder made in it (null: none)
    const char* workName;
  } cases[] = {
      {"移動先フォルダ", &CCopyPrm::m_strMoveDir, [](CCopyPrm& p) { p.m_nOverwriteMode = 3; }, nullptr, ""},
      {"ログの出力先フォルダ", &CCopyPrm::m_strLogDir, [](CCopyPrm& p) { p.m_nLogPlace = 3; }, nullptr, ""},
      {"圧縮作業用フォルダ", &CCopyPrm::m_strPackWorkDir,
       [](CCopyPrm& p) {
         p.m_bPack = 1;
         p.m_nPackWorkKind = 3;
       },
       &CCopyDirInfo::m_strPacWork, "/quopac@0$fd"},
      {"世代管理用フォルダ", &CCopyPrm::m_strDiffWorkDir,
       [](CCopyPrm& p) {
         p.m_bDiff = 1;
         p.m_nDiffWorkKind = 3;
       },
       &CCopyDirInfo::m_strDiffWork, "/quoDiff@0$fd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // "C:\old" and "~user/x" look like the accepted short forms but name something else than the
    // own home folder, and an empty text is refused like a relative one.
    for (const char* relative : {"backup", "./backup", "C:\\old", "~user/x", ""}) {
      CMessageRecorder host;
      CValidateEnv env = EnvWith(host);
      CItemMasks masks;
      CCopyDirInfo item = Item(m_src, m_dir / "out");
      c.use(item.m_prm);
      item.m_prm.*c.text = relative;
      EXPECT_EQ(ValidateItem(item, masks, 0, 1, env), 0) << relative;
      ASSERT_EQ(host.Shown().size(), 1u);
      EXPECT_EQ(host.Shown()[0].text, std::string(c.label) +
                                          "は「/」で始まるフォルダで指定してください（「~/」「C:」はホームフォルダ）\n" +
                                          relative);
      EXPECT_EQ(item.m_strSrc, "");  // refused before the folders were resolved
    }
    for (const std::string& taken : std::vector<std::string>{"C:", "c:\\", "~", "~/kept", m_dir / "abs"}) {
      CCopyDirInfo item = Item(m_src, m_dir / "out");
      c.use(item.m_prm);
      item.m_prm.*c.text = taken;
      ASSERT_EQ(Validate(item), 1) << taken;
      // A full path is the base as it stands, "~/kept" lies below the home folder, and "C:", "c:\"
      // and "~" each stand for the home folder itself.
      const std::string base = taken[0] == '/' ? taken : taken == "~/kept" ? home + "/kept" : home;
      // Move-aside and log folders get no work folder during validation, so for them acceptance is
      // all that is checked.
      if (c.work) {
        EXPECT_EQ(item.*c.work, base + c.workName);
      }
      ASSERT_TRUE(m_work.CleanUp(m_host));
    }
    // The option is left switched off, so the relative text in its field does no harm.
    CCopyDirInfo unused = Item(m_src, m_dir / "out");
    unused.m_prm.*c.text = "backup";
    EXPECT_EQ(Validate(unused), 1);
  }
  // Only the move-aside folder's use expands tokens.
  CCopyDirInfo moveAside = Item(m_src, m_dir / "out");
  moveAside.m_prm.m_nOverwriteMode = 3;
  moveAside.m_prm.m_strMoveDir = "<]";
  // "<]" does not begin with "/" and is still accepted here, while the log folder below is refused
  // with the same text, shown unexpanded.
  EXPECT_EQ(Validate(moveAside), 1);
  CCopyDirInfo log = Item(m_src, m_dir / "out");
  log.m_prm.m_nLogPlace = 3;
  log.m_prm.m_strLogDir = "<]";
  EXPECT_EQ(Validate(log), 0);
  // This is the only text in the fixture's recorder, which also proves that none of the accepted
  // or unused options in the loop above showed a message.
  EXPECT_EQ(Shown(), std::vector<std::string>{
                         "ログの出力先フォルダは「/」で始まるフォルダで指定してください（「~/」「C:」はホームフォルダ）\n<]"});
}

TEST_F(ValidateTest, TheWholeListFolderIsMadeForTheFirstItemOnly) {
  // The second item goes first, because packAllFolder would already be filled if the first item
  // had been validated before it.
  CCopyDirInfo second = PackingItem(m_dir / "out", true);
  ASSERT_EQ(Validate(second, 1), 1);
  EXPECT_TRUE(m_env.packAllFolder.empty());
  CCopyDirInfo first = PackingItem(m_dir / "out", true);
  ASSERT_EQ(Validate(first, 0), 1);
  EXPECT_EQ(m_env.packAllFolder, m_tmp + "/quoallpac@0$fd");
  EXPECT_TRUE(IsPrivateFolder(m_env.packAllFolder));
  // Two folders for each item, one for its archive and one for its copy, and the one for the whole
  // list.
  EXPECT_EQ(m_work.Folders().GetSize(), 5);
}

TEST_F(ValidateTest, ANameThatExistsIsNeverTakenOver) {
  ::mkdir(m_tmp.c_str(), 0700);
  ::mkdir((m_tmp + "/quopac@0$fd").c_str(), 0755);
  WriteFileBytes(m_tmp + "/quobk@0$fd", "");
  ASSERT_EQ(::symlink(m_src.c_str(), (m_tmp + "/quobk@1$fd").c_str()), 0);
  CCopyDirInfo item = PackingItem(m_dir / "out");
  ASSERT_EQ(Validate(item), 1);
  // The number rises until a name is free. quopac@0$fd is taken by a folder; quobk@0$fd is a file
  // and quobk@1$fd a link, so that one ends at 2.
  EXPECT_EQ(item.m_strPacWork, m_tmp + "/quopac@1$fd");
  EXPECT_EQ(item.m_strDstWork, m_tmp + "/quobk@2$fd");
  // Only the two folders made here are registered; the three entries found in place are not.
  EXPECT_EQ(m_work.Folders().GetSize(), 2);
}

TEST_F(ValidateTest, AWorkFolderThatCannotBeMadeIsRefused) {
  const std::string file = m_dir / "a-file";
  WriteFileBytes(file, "");
  CCopyDirInfo packing = PackingItem(m_dir / "out");
  packing.m_prm.m_nPackWorkKind = 3;
  // A regular file serves as the base, so no folder can be made below it. The message names the
  // first candidate, with number 0.
  packing.m_prm.m_strPackWorkDir = file;
  EXPECT_EQ(Validate(packing), 0);
  CCopyDirInfo keeping = Item(m_src, m_dir / "out");
  keeping.m_prm.m_bDiff = 1;
  keeping.m_prm.m_nDiffWorkKind = 3;
  keeping.m_prm.m_strDiffWorkDir = file;
  EXPECT_EQ(Validate(keeping), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"圧縮作業用フォルダが作成できません\n" + file + "/quopac@0$fd",
                                               "世代管理用フォルダが作成できません\n" + file + "/quoDiff@0$fd"}));
  EXPECT_TRUE(m_work.Folders().IsEmpty());
}

TEST_F(ValidateTest, ArchiveNamesMustNotMeetInOnePlace) {
  const struct {
    const char* what;
    std::string dst1, name1;
    bool all1;
    std::string dst2, name2;
    bool all2;
    bool collide;
  } cases[] = {
      {"same place, default names", m_dir / "out", "pac_%Y%m%d", false, m_dir / "out", "pac_%Y%m%d", false, true},
      {"other places", m_dir / "out1", "pac_%Y%m%d", false, m_dir / "out2", "pac_%Y%m%d", false, false},
      {"case ignored", m_dir / "out", "PAC_%Y%m%d", false, m_dir / "out", "pac_%Y%m%d", false, true},
      {"other names", m_dir / "out", "a_%Y", false, m_dir / "out", "b_%Y", false, false},
      // Packed into one, every archive is placed in the first item's destination.
      {"all in one", m_dir / "out1", "pac", true, m_dir / "out2", "pac", true, true},
      {"all in one, other names", m_dir / "out1", "a", true, m_dir / "out2", "b", true, false},
      {"the whole-list name", m_dir / "out1", "pacall_%Y%m%d", true, m_dir / "out2", "b", false, true},
  };
  for (const auto& c : cases) {
    CMessageRecorder host;
    CValidateEnv env = EnvWith(host);
    // An archive's place is its item's destination, or the first item's when all are packed into
    // one: "pac" from out1 and out2 then meets in out1. In the last row the first item's own name
    // equals that of the whole-list archive, which is placed in out1 too.
    CCopyDirList list;
    list.m_items.Add(PackingItem(c.dst1, c.all1));
    list.m_items[0].m_prm.m_strPacName = c.name1;
    list.m_items.Add(PackingItem(c.dst2, c.all2));
    list.m_items[1].m_prm.m_strPacName = c.name2;
    std::vector<CItemMasks> masks;
    EXPECT_EQ(ValidateList(list, masks, env), c.collide ? 0 : 1) << c.what;
    if (c.collide) {
      ASSERT_EQ(host.Shown().size(), 1u) << c.what;
      EXPECT_EQ(host.Shown()[0].text, kCollision);
      EXPECT_EQ(host.Shown()[0].icon, EMsgIcon::kError);
    } else {
      EXPECT_TRUE(host.Shown().empty()) << c.what;
    }
    // m_work is shared by all rows although each has its own environment, so the folders must go
    // before the next row.
    ASSERT_TRUE(m_work.CleanUp(m_host));
  }
}

TEST_F(ValidateTest, PackingIntoOneNeedsAPackingFirstItemAndIsCheckedAfterEveryItem) {
  CCopyDirList list;
  list.m_items.Add(Item(m_src, m_dir / "out0"));
  list.m_items.Add(PackingItem(m_dir / "out1", true));
  list.m_items.Add(PackingItem(m_dir / "out2", true));
  // Keeps the archive names apart, so that the rule about the first item is the only one broken.
  list.m_items[2].m_prm.m_strPacName = "other";
  std::vector<CItemMasks> masks;
  EXPECT_EQ(ValidateList(list, masks, m_env), 0);
  // All three items were prepared before the list was refused. The first does not pack, so the two
  // after it hold the numbers 0 and 1.
  EXPECT_EQ(masks.size(), 3u);
  EXPECT_EQ(list.m_items[1].m_strPacWork, m_tmp + "/quopac@0$fd");
  EXPECT_EQ(list.m_items[2].m_strPacWork, m_tmp + "/quopac@1$fd");
  ASSERT_EQ(m_host.Shown().size(), 1u);
  EXPECT_EQ(m_host.Shown()[0].text, kPackAllFirst);
  EXPECT_EQ(m_host.Shown()[0].icon, EMsgIcon::kError);
}

TEST_F(ValidateTest, TheWholeListArchiveMustBeSetUpByTheFirstItem) {
  const struct {
    bool pack1, all1, pack2, all2, refused;
  } cases[] = {
      {false, false, true, true, true},    // the first item does not pack
      {false, false, false, true, true},   // the same, whatever the later item does
      {true, false, true, true, true},     // it packs, but not into the whole-list archive
      {true, false, false, true, false},   // a flag left on an item that does not pack
      {true, true, true, true, false},
      {true, true, true, false, false},
  };
  // If the first item does not pack, a later whole-list flag is refused even on an item that does
  // not pack. If the first one packs without the flag, only a later item that really packs with it
  // is refused.
  for (const auto& c : cases) {
    CMessageRecorder host;
    CValidateEnv env = EnvWith(host);
    CCopyDirList list;
    list.m_items.Add(PackingItem(m_dir / "out1", c.all1));
    list.m_items[0].m_prm.m_bPack = c.pack1;
    list.m_items.Add(PackingItem(m_dir / "out2", c.all2));
    list.m_items[1].m_prm.m_bPack = c.pack2;
    // Different names rule out the collision message, which would otherwise mix with the one
    // tested.
    list.m_items[1].m_prm.m_strPacName = "other";
    std::vector<CItemMasks> masks;
    // Labels the row with its four flags, so "1011" means that both items pack but only the second
    // has the whole-list flag.
    const std::string what = std::to_string(c.pack1) + std::to_string(c.all1) + std::to_string(c.pack2) +
                             std::to_string(c.all2);
    EXPECT_EQ(ValidateList(list, masks, env), c.refused ? 0 : 1) << what;
    EXPECT_EQ(host.Shown().size(), c.refused ? 1u : 0u) << what;
    // The EXPECT above does not end the test, so the list is checked again before its first entry
    // is read.
    if (c.refused && !host.Shown().empty()) {
      EXPECT_EQ(host.Shown()[0].text, kPackAllFirst) << what;
    }
    ASSERT_EQ(m_work.CleanUp(m_host), 1);
  }
}

TEST_F(ValidateTest, AFailingItemStopsTheListAndLeavesTheEarlierOnesPrepared) {
  CCopyDirList list;
  for (int i = 0; i < 4; ++i) {
    list.m_items.Add(Item(m_src, m_dir / ("out" + std::to_string(i))));
    // Keeping generations gives each prepared item two work folders, one for the generations and
    // one for the copy.
    list.m_items[i].m_prm.m_bDiff = 1;
  }
  list.m_items[2].m_strDstDir = m_dir / "out|2";
  std::vector<CItemMasks> masks;
  EXPECT_EQ(ValidateList(list, masks, m_env), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(IsPrivateFolder(list.m_items[i].m_strDiffWork)) << i;
    EXPECT_TRUE(IsPrivateFolder(list.m_items[i].m_strDstWork)) << i;
  }
  // Two folders each for the first two items. The third was refused before any were made for it,
  // and the fourth was never reached, so its resolved source is still empty.
  EXPECT_EQ(m_work.Folders().GetSize(), 4);
  EXPECT_TRUE(list.m_items[3].m_strSrc.empty());
  ASSERT_EQ(m_host.Shown().size(), 1u);
  EXPECT_EQ(m_host.Shown()[0].text,
            "ｺﾋﾟｰ先ﾌｫﾙﾀﾞに利用できない文字「 \\,;*?\"<>| 」が含まれています\n" + m_dir / "out|2");
}

TEST_F(ValidateTest, DatedNamesWithDeletionOfSourceOnlyFilesAreRefused) {
  const std::string message =
      "「ファイル名に日時を付けてコピー」と「コピー先に存在しないコピー元ファイルを削除する」は"
      "同時に設定できません\n";
  const struct {
    bool nameDate, delSrc, refused;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  // Either option alone is accepted; only the pair is refused.
  for (const auto& c : cases) {
    CMessageRecorder host;
    CValidateEnv env = EnvWith(host);
    CCopyDirInfo item = Item(m_src, m_dir / "out");
    item.m_prm.m_bNameDate = c.nameDate;
    item.m_prm.m_bDelSrc = c.delSrc;
    EXPECT_EQ(ValidateItem(item, m_masks, 0, 1, env), c.refused ? 0 : 1);
    EXPECT_EQ(host.Shown().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(host.Shown()[0].text, message + m_src);
    }
  }
  // Refused before anything is asked or created.
  CCopyDirInfo missing = Item(m_dir / "missing", m_dir / "out");
  missing.m_prm.m_bNameDate = missing.m_prm.m_bDelSrc = 1;
  EXPECT_EQ(Validate(missing), 0);
  // A missing source would normally raise the question whether to create it. The single message
  // here is the refusal, so this rule is checked before the source is looked for.
  ASSERT_EQ(m_host.Shown().size(), 1u);
  EXPECT_EQ(m_host.Shown()[0].text, message + m_dir / "missing");
  EXPECT_EQ(PathKind(m_dir / "missing"), EPathKind::kNothing);
}

}  // namespace
}  // namespace ostrivane

namespace ostrivane {
namespace {

// A destination inside the source would be copied into itself; a source inside the
// destination is a destination-only folder there, which mirroring would delete.
TEST_F(ValidateTest, OverlappingFoldersAreRefusedUnlessTheInnerOneIsLeftOut) {
  ::symlink(m_src.c_str(), (m_dir / "alias").c_str());
  ::mkdir((m_dir / "src2").c_str(), 0700);
  // The alias row requires comparing the folders that the paths lead to, not their texts. Ignoring
  // "backup/" also covers the deeper "backup/daily", and "src2" passes because the name "src" must
  // end at a folder boundary to count as containing it.
  const struct {
    std::string dst;
    const char* ignore;
    bool accepted;
  } cases[] = {
      {m_src, "", false},
      {m_dir / "alias", "", false},  // the same folder under another name
      {m_src + "/backup", "", false},
      {m_src + "/backup/daily", "", false},
      {m_src + "/backup", "/backup/", true},
      {m_src + "/backup/daily", "backup/", true},
      {m_dir.Path(), "", false},     // the source lies inside the destination
      {m_dir.Path(), "/src/", true},
      {m_dir / "src2", "", true},    // a sibling whose name merely begins alike
  };
  for (const auto& c : cases) {
    CMessageRecorder host;
    CValidateEnv env = EnvWith(host);
    CCopyDirInfo item = Item(m_src, c.dst);
    item.m_strIgnoreMask = c.ignore;
    EXPECT_EQ(ValidateItem(item, m_masks, 0, 1, env), c.accepted ? 1 : 0) << c.dst << " " << c.ignore;
    if (!c.accepted) {
      ASSERT_EQ(host.Shown().size(), 1u) << c.dst;
      // With a start position of 0 rfind can match only at the beginning, so this tests the first
      // line and leaves the rest of the message open.
      EXPECT_EQ(host.Shown()[0].text.rfind("ｺﾋﾟｰ元ﾌｫﾙﾀﾞとｺﾋﾟｰ先ﾌｫﾙﾀﾞが同じか、一方が他方の中にあります\n", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace ostrivane
