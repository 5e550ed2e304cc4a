// The generation store on its own: listing, rebuilding, saving and rotating stores
// built by hand, as another installation or an interrupted save leaves them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "history/store_ops.h"
#include "history/history_support.h"
#include "platform/file_ops.h"
#include "support/as_other_user.h"
#include "support/file_checks.h"

namespace ostrivane {
namespace {

using test::CStoreBench;
using test::CTreeRow;
using test::DiffRows;
using test::Index;
using test::ReadFileBytes;
using test::ReadTree;
using test::WriteFileBytes;

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// One change a simulated run makes in the rebuilt state: a file written, a folder made
// (a path ending in "/"), or an entry deleted.
struct CEdit {
  std::string path;
  std::string contents;
  bool remove = false;
};

class DiffStoreTest : public ::testing::Test {
 protected:
  // What a run does with the store: rebuild the latest state into a fresh work folder,
  // change it, record the changes, save them. Returns what Save returned.
  bool SaveRun(int maximum, const std::vector<CEdit>& edits, const std::string& note = "run") {
    const std::string work = m_base + "/work" + std::to_string(++m_nRuns);
    ::mkdir(work.c_str(), 0755);
    CDiffStore store;
    CDiffEnv env = m_bench.Env();
    if (!store.Open(m_root, work, maximum, env) || !store.RebuildAll(env)) {
      ADD_FAILURE() << "the store cannot be read or rebuilt";
      return false;
    }
    for (const CEdit& edit : edits) {
      const std::string path = work + "/" + edit.path;
      if (edit.remove) {
        EXPECT_TRUE(RemoveTreeSilently(path));
        store.RecordDeleted(edit.path);
      } else if (edit.path.back() == '/') {
        EXPECT_TRUE(CreateFolderPath(path));
        store.RecordChanged(edit.path.substr(0, edit.path.size() - 1));
      } else {
        ::unlink(path.c_str());
        test::BuildTree(work, {{edit.path, edit.contents}});
        store.RecordChanged(edit.path);
      }
    }
    return store.Save(env, CDateTime::FromParts(2004, 6, 6, 10, m_nRuns, 0), note);
  }

  std::vector<CTreeRow> Restored(int number) {
    const std::string into = m_base + "/restored" + std::to_string(++m_nRestores);
    EXPECT_TRUE(m_bench.RestoreInto(m_root, number, into)) << "generation " << number;
    return ReadTree(into);
  }

  test::CTempDir m_dir;
  std::string m_base = m_dir.Path();  // where the runs and restores make their folders
  std::string m_root = m_dir / "store";
  CStoreBench m_bench;
  int m_nRuns = 0;
  int m_nRestores = 0;
};

TEST_F(DiffStoreTest, ListingIsOrderedByNumberAndKnowsOnlyItsOwnNames) {
  for (int number : {10, 2, 0, 1}) {
    CStoreBench::MakeGeneration(m_root, number, {}, Index({}, "n" + std::to_string(number)));
  }
  for (const char* other : {"DIFF12", "diff001", "DIFF0001", "DIFF00a", "DIFF003.new", "DIFF+01"}) {
    ::mkdir((m_root + "/" + other).c_str(), 0755);
  }
  WriteFileBytes(m_root + "/DIFF004", "a file, not a generation");
  ASSERT_EQ(::symlink((m_root + "/DIFF000").c_str(), (m_root + "/DIFF005").c_str()), 0);

  CDiffStore store;
  CDiffEnv env = m_bench.Env();
  ASSERT_TRUE(store.Open(m_root, "", 3, env));
  std::vector<std::string> notes;
  for (const CDiffGeneration& gen : store.Generations()) notes.push_back(GenerationName(gen.m_nNumber) + " " + gen.Note().m_strNote);
  EXPECT_EQ(notes, (std::vector<std::string>{"DIFF000 n0", "DIFF001 n1", "DIFF002 n2", "DIFF010 n10"}));
  EXPECT_EQ(store.Count(), 11);
  EXPECT_EQ(store.Generations()[0].Note().m_dtDate.NoteText(), "06/06/2004 09:00:00");
}

TEST_F(DiffStoreTest, MissingRootIsEmptyButAStoreThatCannotBeReadFails) {
  struct CCase {
    const char* name;
    void (*make)(const std::string& root);
    const char* message;  // empty: an empty store
  };
  const CCase cases[] = {
      {"missing root", [](const std::string&) {}, ""},
      {"root is a file", [](const std::string& root) { WriteFileBytes(root, "x"); }, "世代管理情報が読み込めません\n"},
      {"damaged index",
       [](const std::string& root) {
         CStoreBench::MakeGeneration(root, 0, {}, Index({}));
         WriteFileBytes(root + "/DIFF000/DELETE.DAT", "[DELETEFILE]\r\nSize=2\r\nDelFile0=a\r\n");
       },
       "世代管理情報が壊れています\n"},
      {"index that is a folder",
       [](const std::string& root) {
         ::mkdir(root.c_str(), 0755);
         ::mkdir((root + "/DIFF000").c_str(), 0755);
         ::mkdir((root + "/DIFF000/DELETE.DAT").c_str(), 0755);
       },
       "世代管理情報が読み込めません\n"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::CTempDir dir;
    const std::string root = dir / "store";
    c.make(root);
    CStoreBench bench;
    bench.m_reporter.m_nDefault = EErrorAnswer::kContinue;  // going on without the store is no answer here
    CDiffStore store;
    CDiffEnv env = bench.Env();
    const bool opened = store.Open(root, dir / "work", 3, env);
    if (*c.message == '\0') {
      EXPECT_TRUE(opened);
      EXPECT_EQ(store.Count(), 0);
      EXPECT_TRUE(bench.m_reporter.m_texts.empty());
      continue;
    }
    EXPECT_FALSE(opened);
    ASSERT_EQ(bench.m_reporter.m_texts.size(), 1u);
    EXPECT_TRUE(StartsWith(bench.m_reporter.m_texts[0], c.message)) << bench.m_reporter.m_texts[0];
  }
}

TEST_F(DiffStoreTest, RootThatMayNotBeListedFails) {
  test::RunUnprivileged(m_dir, [](const std::string& own) {
    const std::string root = own + "/store";
    CStoreBench::MakeGeneration(root, 0, {{"a", "a"}}, Index({}));
    ASSERT_EQ(::chmod(root.c_str(), 0), 0);
    CStoreBench bench;
    CDiffStore store;
    CDiffEnv env = bench.Env();
    EXPECT_FALSE(store.Open(root, own + "/work", 3, env));
    ASSERT_EQ(bench.m_reporter.m_texts.size(), 1u);
    EXPECT_TRUE(StartsWith(bench.m_reporter.m_texts[0], "世代管理情報が読み込めません\n" + root + "\n"));
    ::chmod(root.c_str(), 0755);
  });
}

TEST_F(DiffStoreTest, ReadingAndRestoringNeverWriteIntoTheStore) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a.txt", "a"}, {"sub/b.txt", "b"}}, Index({}));
  WriteFileBytes(m_root + "/DIFF000/DELETE.DAT", "[DELETEFILE]\r\nSize=0\r\n");  // no DATE, no NOTE
  CStoreBench::MakeGeneration(m_root, 1, {{"c.txt", "c"}}, Index({"a.txt"}));
  ::unlink((m_root + "/DIFF001/DELETE.DAT").c_str());
  const std::vector<CTreeRow> before = ReadTree(m_root, true);

  EXPECT_EQ(test::ListedNumbers(m_root), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(DiffRows(Restored(1), {{"a.txt", "a"}, {"sub/b.txt", "b"}, {"c.txt", "c"}}, false), "")
      << "a generation without an index deletes nothing";
  EXPECT_EQ(DiffRows(ReadTree(m_root, true), before), "");
  EXPECT_EQ(ReadFileBytes(m_root + "/DIFF000/DELETE.DAT"), "[DELETEFILE]\r\nSize=0\r\n");
}

// A run that deleted a file and made a folder of its name, and made again a file it
// had deleted before.
TEST_F(DiffStoreTest, RebuildAppliesDeletionsBeforeFiles) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a", "old a"}, {"x", "file x"}, {"keep", "k"}}, Index({}));
  CStoreBench::MakeGeneration(m_root, 1, {{"a", "new a"}, {"x/in.txt", "in"}}, Index({"a", "x"}));
  EXPECT_EQ(DiffRows(Restored(1), {{"a", "new a"}, {"x/in.txt", "in"}, {"keep", "k"}}, false), "");
  EXPECT_EQ(DiffRows(Restored(0), {{"a", "old a"}, {"x", "file x"}, {"keep", "k"}}, false), "");
  EXPECT_TRUE(m_bench.m_reporter.m_texts.empty());
}

TEST_F(DiffStoreTest, RestoreIntoAFolderKeepsWhatItHolds) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a", "a"}, {"gone", "g"}}, Index({}));
  CStoreBench::MakeGeneration(m_root, 1, {{"b", "b"}}, Index({"gone"}));
  const std::string into = m_dir / "into";
  test::BuildTree((::mkdir(into.c_str(), 0755), into), {{"a", "mine"}, {"gone", "mine too"}, {"other", "o"}});
  ASSERT_TRUE(m_bench.RestoreInto(m_root, 1, into));
  EXPECT_EQ(DiffRows(ReadTree(into), {{"a", "a"}, {"b", "b"}, {"other", "o"}}, false), "");
}

// The store lies in the folder restored into, and the source once had a folder of the
// store's name: laying that folder or deleting it there would be the store itself.
TEST_F(DiffStoreTest, RestoreIntoTheFolderHoldingTheStoreNeverReachesIt) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a", "a"}, {"store/f", "f"}}, Index({}));
  CStoreBench::MakeGeneration(m_root, 1, {{"b", "b"}}, Index({"store/f", "store"}));
  const std::vector<CTreeRow> before = ReadTree(m_root, true);
  for (const int32_t number : {0, 1}) {
    CDiffStore store;
    CDiffEnv env = m_bench.Env();
    ASSERT_TRUE(OpenForRestore(store, m_root, env));
    std::string message;
    EXPECT_FALSE(RestoreGeneration(store, number, m_dir.Path(), env, message)) << "generation " << number;
    EXPECT_EQ(message, kRestoreIntoStore);
  }
  EXPECT_EQ(DiffRows(ReadTree(m_root, true), before), "");

  // A folder holding a store its generations never touch is restored into as any other.
  const std::string holder = m_dir / "holder";
  const std::string root = holder + "/bk";
  ::mkdir(holder.c_str(), 0755);
  CStoreBench::MakeGeneration(root, 0, {{"a", "a"}, {"gone", "g"}}, Index({}));
  CStoreBench::MakeGeneration(root, 1, {{"b", "b"}}, Index({"gone"}));
  const std::vector<CTreeRow> held = ReadTree(root, true);
  ASSERT_TRUE(m_bench.RestoreInto(root, 1, holder));
  EXPECT_EQ(DiffRows(ReadTree(root, true), held), "");
  EXPECT_EQ(ReadFileBytes(holder + "/a") + ReadFileBytes(holder + "/b"), "ab");
  EXPECT_EQ(PathKind(holder + "/gone"), EPathKind::kNothing);
}

TEST_F(DiffStoreTest, MissingGenerationIsReportedAndMayBeLeftOut) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a", "a"}}, Index({}));
  CStoreBench::MakeGeneration(m_root, 2, {{"c", "c"}}, Index({"a"}));
  EXPECT_FALSE(m_bench.RestoreInto(m_root, 2, m_dir / "stopped"));
  ASSERT_EQ(m_bench.m_reporter.m_texts.size(), 1u);
  EXPECT_EQ(m_bench.m_reporter.m_texts[0],
            "※ コピーに失敗:\nコピー元ファイルが認識出来ません\n" + m_root + "/DIFF001/FILE");

  m_bench.m_reporter.m_answers = {EErrorAnswer::kContinue};
  EXPECT_EQ(DiffRows(Restored(2), {{"c", "c"}}, false), "");
}

TEST_F(DiffStoreTest, SaveWritesOnlyWhatChangedAndNothingForAnIdleRun) {
  ASSERT_TRUE(SaveRun(3, {{"a.txt", "a"}, {"sub/b.txt", "b"}, {"empty/", ""}}, "first"));
  ASSERT_TRUE(SaveRun(3, {{"sub/b.txt", "b2"}, {"a.txt", "", true}}, "second"));
  ASSERT_TRUE(SaveRun(3, {}));
  EXPECT_EQ(test::ListedNumbers(m_root), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(DiffRows(ReadTree(m_root + "/DIFF001/FILE"), {{"sub/b.txt", "b2"}}, false), "");
  EXPECT_EQ(ReadFileBytes(m_root + "/DIFF001/DELETE.DAT"),
            "[DELETEFILE]\r\nSize=1\r\nDelFile0=a.txt\r\n[NOTE]\r\nDATE=06/06/2004 10:02:00\r\nNOTE=second\r\n");
  EXPECT_EQ(DiffRows(Restored(0), {{"a.txt", "a"}, {"sub/b.txt", "b"}, {"empty/", ""}}, false), "");
  EXPECT_EQ(DiffRows(Restored(1), {{"sub/b.txt", "b2"}, {"empty/", ""}}, false), "");
  EXPECT_EQ(PathKind(m_root + "/DIFF002.new"), EPathKind::kNothing);
}

// Five generations kept under a maximum of 5, then one more run under a lower maximum.
// Every generation is merged at most once, and each one kept still rebuilds to the
// state after the run that wrote it.
TEST_F(DiffStoreTest, LoweredMaximumMergesEveryGenerationOnce) {
  const std::vector<std::vector<CTreeRow>> states = {
      {{"a", "0"}, {"k", "k"}},
      {{"k", "k"}, {"b", "1"}},
      {{"k", "k"}, {"b", "1"}, {"a", "2"}},
      {{"k", "k"}, {"a", "2"}, {"c/x", "3"}},
      {{"k", "k"}, {"a", "2"}, {"b", "4"}},
      {{"k", "k"}, {"a", "2"}, {"b", "4"}, {"d", "5"}},
  };
  struct CCase {
    int maximum;
    std::vector<int> keptStates;  // the state each kept generation rebuilds to
    std::vector<std::string> notes;
  };
  const CCase cases[] = {
      {1, {5}, {"run"}},
      {2, {4, 5}, {"g4", "run"}},
      {3, {1, 4, 5}, {"g1", "g4", "run"}},
      {4, {1, 2, 4, 5}, {"g1", "g2", "g4", "run"}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE("maximum " + std::to_string(c.maximum));
    ASSERT_TRUE(RemoveTreeSilently(m_root));
    CStoreBench::MakeGeneration(m_root, 0, {{"a", "0"}, {"k", "k"}}, Index({}, "g0"));
    CStoreBench::MakeGeneration(m_root, 1, {{"b", "1"}}, Index({"a"}, "g1"));
    CStoreBench::MakeGeneration(m_root, 2, {{"a", "2"}}, Index({}, "g2"));
    CStoreBench::MakeGeneration(m_root, 3, {{"c/x", "3"}}, Index({"b"}, "g3"));
    CStoreBench::MakeGeneration(m_root, 4, {{"b", "4"}}, Index({"c"}, "g4"));
    ASSERT_TRUE(SaveRun(c.maximum, {{"d", "5"}}));
    EXPECT_TRUE(m_bench.m_reporter.m_texts.empty()) << m_bench.m_reporter.m_texts[0];

    CDiffStore store;
    CDiffEnv env = m_bench.Env();
    ASSERT_TRUE(OpenForRestore(store, m_root, env));
    std::vector<std::string> notes;
    for (const CDiffGeneration& gen : store.Generations()) notes.push_back(gen.Note().m_strNote);
    EXPECT_EQ(notes, c.notes);
    ASSERT_EQ(store.Count(), static_cast<int32_t>(c.keptStates.size()));
    for (size_t g = 0; g < c.keptStates.size(); ++g) {
      EXPECT_EQ(DiffRows(Restored(static_cast<int>(g)), states[c.keptStates[g]], false), "") << "generation " << g;
    }
  }
}

// Run without privileges, where a read-only file really cannot be written.
TEST_F(DiffStoreTest, ReadOnlyFilesInTheStoreAndTheTargetAreReplaced) {
  test::RunUnprivileged(m_dir, [&](const std::string& own) {
    m_base = own;
    m_root = own + "/store";
    CStoreBench::MakeGeneration(m_root, 0, {{"r.txt", "old", 0, 0444}, {"sub/s.txt", "s", 0, 0444}}, Index({}));
    CStoreBench::MakeGeneration(m_root, 1, {{"sub/s.txt", "s1", 0, 0444}}, Index({}));
    // The rebuild lays generation 1 over the read-only file of generation 0.
    ASSERT_TRUE(SaveRun(1, {{"r.txt", "new"}}));
    EXPECT_TRUE(m_bench.m_reporter.m_texts.empty()) << m_bench.m_reporter.m_texts[0];
    // The merges laid both over the read-only files of DIFF000.
    EXPECT_EQ(test::ListedNumbers(m_root), std::vector<int32_t>{0});
    EXPECT_EQ(ReadFileBytes(m_root + "/DIFF000/FILE/r.txt"), "new");
    EXPECT_EQ(ReadFileBytes(m_root + "/DIFF000/FILE/sub/s.txt"), "s1");
    EXPECT_EQ(DiffRows(Restored(0), {{"r.txt", "new"}, {"sub/s.txt", "s1", 0, 0444}}, false), "");
  });
}

// The oldest generation holds a FIFO in a folder that the next one deletes: the merge
// cannot delete that folder. The save ends there, and the newer generation is still
// there, so the store still rebuilds to the latest state.
TEST_F(DiffStoreTest, UnfinishedMergeKeepsTheNewerGeneration) {
  CStoreBench::MakeGeneration(m_root, 0, {{"d/f.txt", "f"}, {"d/p", "", 0, S_IFIFO | 0644}, {"k", "k"}}, Index({}));
  CStoreBench::MakeGeneration(m_root, 1, {{"n1", "1"}}, Index({"d"}, "one"));
  m_bench.m_reporter.m_nDefault = EErrorAnswer::kContinue;
  EXPECT_FALSE(SaveRun(2, {{"n2", "2"}}, "two"));
  ASSERT_EQ(m_bench.m_reporter.m_texts.size(), 1u);
  EXPECT_TRUE(StartsWith(m_bench.m_reporter.m_texts[0], "※ フォルダが削除出来ません:" + m_root + "/DIFF000/FILE/d\n"))
      << m_bench.m_reporter.m_texts[0];
  EXPECT_EQ(test::ListedNumbers(m_root), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(ReadFileBytes(m_root + "/DIFF001/FILE/n1"), "1");
  EXPECT_EQ(DiffRows(Restored(2), {{"k", "k"}, {"n1", "1"}, {"n2", "2"}}, false), "");
}

// A file holds the name DIFF001, so the newest generation cannot take it. The save
// ends with the failure reported; every run's state is still in the store.
TEST_F(DiffStoreTest, RenameThatDoesNotFinishEndsTheSaveAndLosesNothing) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a", "0"}}, Index({}));
  WriteFileBytes(m_root + "/DIFF001", "in the way");
  CStoreBench::MakeGeneration(m_root, 2, {{"b", "2"}}, Index({"a"}));
  m_bench.m_reporter.m_answers = {EErrorAnswer::kContinue};  // the rebuild leaves out the number without a generation
  EXPECT_FALSE(SaveRun(2, {{"c", "3"}}));
  ASSERT_EQ(m_bench.m_reporter.m_texts.size(), 2u);
  EXPECT_TRUE(StartsWith(m_bench.m_reporter.m_texts[1], "※ ファイル名の変更が出来ません:" + m_root + "/DIFF003\n"))
      << m_bench.m_reporter.m_texts[1];
  EXPECT_EQ(test::ListedNumbers(m_root), (std::vector<int32_t>{0, 3}));
  m_bench.m_reporter.m_nDefault = EErrorAnswer::kContinue;  // leave out the numbers without a generation
  EXPECT_EQ(DiffRows(Restored(3), {{"b", "2"}, {"c", "3"}}, false), "");

  // Once the name is free, the next save closes the gap.
  ::unlink((m_root + "/DIFF001").c_str());
  ASSERT_TRUE(SaveRun(3, {{"d", "4"}}));
  EXPECT_EQ(test::ListedNumbers(m_root), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(DiffRows(Restored(2), {{"b", "2"}, {"c", "3"}, {"d", "4"}}, false), "");
}

// The notice shows which step the store is at.
TEST_F(DiffStoreTest, NoticeTellsTheSteps) {
  class CTextNotice final : public INotice {
   public:
    void SetSubText(const std::string& text) override { m_texts.push_back(text); }
    void StartProgress(int32_t, int32_t high, int32_t) override { m_texts.push_back("bar " + std::to_string(high)); }
    void StepProgress() override {}
    std::vector<std::string> m_texts;
  };
  CStoreBench::MakeGeneration(m_root, 0, {}, Index({}));
  CStoreBench::MakeGeneration(m_root, 1, {}, Index({}));
  ::mkdir((m_dir / "work").c_str(), 0755);
  test::BuildTree(m_dir / "work", {{"a", "a"}, {"b", "b"}});
  CTextNotice notice;
  CDiffStore store;
  CDiffEnv env = m_bench.Env();
  env.notice = &notice;
  ASSERT_TRUE(store.Open(m_root, m_dir / "work", 2, env));
  ASSERT_TRUE(store.Rebuild(2, env));
  store.RecordChanged("a");
  store.RecordChanged("b");
  store.RecordDeleted("c");
  ASSERT_TRUE(store.Save(env, CDateTime::FromParts(2004, 6, 6, 0, 0, 0), ""));
  // Each generation's files are laid with a bar of their own (entries and the folder).
  const std::vector<std::string> steps = {"しばらくお待ちください 1 / 2",
                                          "bar 1",
                                          "しばらくお待ちください 2 / 2",
                                          "bar 1",
                                          "コピー先へファイルをコピーしています",
                                          "bar 2",
                                          "ファイル削除情報を履歴情報へ書き込んでいます",
                                          "bar 1",
                                          "世代間でのファイルコピー"};
  std::vector<std::string> texts;
  for (const std::string& text : notice.m_texts) {
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
  texts.resize(std::min(texts.size(), steps.size()));
  EXPECT_EQ(texts, steps);
}

TEST_F(DiffStoreTest, StoreThatUsedTheLastNumberIsNumberedAfresh) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a", "0"}}, Index({}, "first"));
  CStoreBench::MakeGeneration(m_root, 999, {{"b", "1"}}, Index({"a"}, "last"));
  m_bench.m_reporter.m_answers = {EErrorAnswer::kContinue};  // the rebuild leaves out 001 to 998, asked once
  ASSERT_TRUE(SaveRun(3, {{"c", "2"}}));
  EXPECT_EQ(m_bench.m_reporter.m_texts.size(), 1u);
  EXPECT_EQ(test::ListedNumbers(m_root), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(DiffRows(Restored(1), {{"b", "1"}}, false), "");
  EXPECT_EQ(DiffRows(Restored(2), {{"b", "1"}, {"c", "2"}}, false), "");
}

TEST_F(DiffStoreTest, SaveNeverWritesIntoAnExistingGeneration) {
  CStoreBench::MakeGeneration(m_root, 0, {{"a", "a"}}, Index({}));
  WriteFileBytes(m_root + "/DIFF000/DELETE.DAT", "[DELETEFILE]\r\nSize=x\r\n");
  const std::vector<CTreeRow> before = ReadTree(m_root, true);
  CDiffStore store;
  CDiffEnv env = m_bench.Env();
  EXPECT_FALSE(store.Open(m_root, m_dir / "work", 3, env));
  // Saved all the same (the store thinks it holds nothing): the new generation would be
  // DIFF000, which is there.
  ::mkdir((m_dir / "work").c_str(), 0755);
  test::BuildTree(m_dir / "work", {{"a", "changed"}});
  store.RecordChanged("a");
  EXPECT_FALSE(store.Save(env, CDateTime::FromParts(2004, 6, 6, 0, 0, 0), ""));
  EXPECT_EQ(DiffRows(ReadTree(m_root, true), before), "");
}

}  // namespace
}  // namespace ostrivane
