// The generation store driven by real runs of a settings document: the validation,
// the job runner and the copy engine, with the store passed in as the run's seam.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "engine/tokens.h"
#include "history/run_generation_store.h"
#include "history/history_support.h"
#include "job/start_run.h"
#include "platform/date_time_clock.h"
#include "platform/file_ops.h"
#include "platform/work_folders.h"
#include "settings/app_settings.h"
#include "settings/document.h"
#include "support/recording_host.h"

namespace ostrivane {
namespace {

using test::CStoreBench;
using test::CTreeRow;
using test::DiffRows;
using test::ReadFileBytes;
using test::ReadTree;

constexpr std::time_t T(int version) { return 1100000000 + version * 1000; }

// Source trees of successive runs: files and folders deleted and made again, a file that
// becomes a folder, a name that is a folder in one run and a file again later, a
// read-only file changed, an empty folder, and a run that changes nothing.
const std::vector<std::vector<CTreeRow>>& Runs() {
  static const std::vector<std::vector<CTreeRow>> runs = {
      {{"a.txt", "a1", T(1)},
       {"d/x.txt", "x1", T(1)},
       {"d/sub/y.txt", "y1", T(1)},
       {"f", "f1", T(1)},
       {"keep.txt", "k", T(1)},
       {"ro.txt", "ro1", T(1), 0444}},
      {{"f/in.txt", "in2", T(2)}, {"keep.txt", "k", T(1)}, {"b.txt", "b2", T(2)}, {"ro.txt", "ro2", T(2), 0444}},
      {{"a.txt", "a3", T(3)}, {"d/x.txt", "x3", T(3)}, {"keep.txt", "k", T(1)}, {"ro.txt", "ro2", T(2), 0444}, {"e/", ""}},
      {{"d/x.txt", "x3", T(3)}, {"f", "f4", T(4)}, {"keep.txt", "k4", T(4)}, {"ro.txt", "ro4", T(4), 0444}},
      {{"d/x.txt", "x3", T(3)}, {"f", "f4", T(4)}, {"keep.txt", "k4", T(4)}, {"ro.txt", "ro4", T(4), 0444}},
      {{"a.txt", "a6", T(6)}, {"b.txt", "b6", T(6)}, {"f", "f4", T(4)}, {"keep.txt", "k4", T(4)}},
      {{"a.txt", "a6", T(6)}, {"d/x.txt", "x7", T(7)}, {"keep.txt", "k4", T(4)}},
  };
  return runs;
}

class RunStoreTest : public ::testing::Test {
 protected:
  RunStoreTest() {
    for (const std::string& folder : {m_home, m_src, m_workBase}) ::mkdir(folder.c_str(), 0755);
    CCopyDirInfo item;
    item.m_strSrcDir = m_src;
    item.m_strDstDir = m_dst;
    CCopyPrm& prm = item.m_prm;
    prm.m_bConfirmOverwrite = prm.m_bConfirmDelete = 0;
    prm.m_bDelDst = 1;
    prm.m_nDateMode = 3;  // any difference is copied
    prm.m_bDiff = 1;
    prm.m_nDiffWorkKind = 3;
    prm.m_strDiffWorkDir = m_workBase;
    item.m_strDiffNote = "comment";
    m_doc.m_list.m_items.Add(item);
  }

  CCopyDirInfo& Item() { return m_doc.m_list.m_items.GetAt(0); }

  EStartOutcome Run(bool test = false, bool reverse = false) {
    m_clock.Advance(60 * 1000);  // every run a minute after the one before
    CStartRequest request;
    request.test = test;
    request.reverse = reverse;
    CStartEnv env{.host = m_host,
                  .settings = m_settings,
                  .clock = m_clock,
                  .runFlag = m_flag,
                  .workFolders = m_work,
                  .seams = {.generations = &m_store}};
    CRunSnapshot snapshot = TakeRunSnapshot(m_doc);
    return StartRun(snapshot, request, env).m_outcome;
  }

  void SetSource(const std::vector<CTreeRow>& rows) {
    ASSERT_TRUE(RemoveTreeSilently(m_src));
    ::mkdir(m_src.c_str(), 0755);
    test::BuildTree(m_src, rows);
  }

  std::vector<CTreeRow> Restored(int number) {
    const std::string into = m_dir / ("restored" + std::to_string(++m_nRestores));
    EXPECT_TRUE(m_bench.RestoreInto(m_dst, number, into)) << "generation " << number;
    return ReadTree(into);
  }

  std::vector<std::string> ErrorsAndMessages() const {
    std::vector<std::string> texts = m_host.m_errors;
    for (const auto& message : m_host.m_messages) texts.push_back(message.text);
    return texts;
  }

  test::CTempDir m_dir;
  const std::string m_home = m_dir / "home";
  const std::string m_src = m_dir / "src";
  const std::string m_dst = m_dir / "dst";
  const std::string m_workBase = m_dir / "work";
  CAppSettings m_settings{m_home};
  test::CFakeClock m_clock;
  test::CRecordingHost m_host;
  CTokenExpander m_tokens{m_settings, m_clock};
  CWorkFolders m_work;
  CRunFlag m_flag{1};
  CRunGenerationStore m_store;
  CQuorvelinDoc m_doc;
  CStoreBench m_bench;
  int m_nRestores = 0;
};

// After every run the newest generation rebuilds to the source, and every generation
// still kept rebuilds to the source as it was after the run that wrote it.
TEST_F(RunStoreTest, EveryKeptGenerationRebuildsToItsRunsState) {
  for (const int maximum : {1, 2, 3}) {
    SCOPED_TRACE("maximum " + std::to_string(maximum));
    ASSERT_TRUE(RemoveTreeSilently(m_dst));
    Item().m_prm.m_nDiffCount = maximum;
    std::vector<std::vector<CTreeRow>> saved;  // the source after each run that saved
    for (size_t r = 0; r < Runs().size(); ++r) {
      SCOPED_TRACE("run " + std::to_string(r + 1));
      SetSource(Runs()[r]);
      ASSERT_EQ(Run(), EStartOutcome::kCompleted) << ::testing::PrintToString(ErrorsAndMessages());
      const std::vector<CTreeRow> source = ReadTree(m_src);
      if (saved.empty() || DiffRows(saved.back(), source) != "") saved.push_back(source);

      const std::vector<int32_t> numbers = test::ListedNumbers(m_dst);
      const size_t kept = std::min(saved.size(), static_cast<size_t>(maximum));
      ASSERT_EQ(numbers.size(), kept);
      for (size_t g = 0; g < kept; ++g) {
        ASSERT_EQ(numbers[g], static_cast<int32_t>(g));
        EXPECT_EQ(DiffRows(Restored(numbers[g]), saved[saved.size() - kept + g]), "") << "generation " << g;
      }
    }
    EXPECT_TRUE(ErrorsAndMessages().empty()) << ErrorsAndMessages()[0];
  }
}

TEST_F(RunStoreTest, FirstRunStoresEverythingWithItsDateAndComment) {
  SetSource({{"a.txt", "a", T(1)}, {"sub/b.txt", "b", T(1)}});
  ASSERT_EQ(Run(), EStartOutcome::kCompleted);
  EXPECT_EQ(DiffRows(ReadTree(m_dst + "/DIFF000/FILE"), ReadTree(m_src)), "");
  const std::string index = ReadFileBytes(m_dst + "/DIFF000/DELETE.DAT");
  CDiffIndex parsed;
  std::string problem;
  ASSERT_TRUE(ParseDiffIndex(index, parsed, problem)) << problem;
  EXPECT_TRUE(parsed.m_deleted.empty());
  EXPECT_EQ(parsed.m_strNote, "comment");
  EXPECT_EQ(parsed.m_strDate, DateTimeNow(m_clock).NoteText()) << "the run's start";
  EXPECT_EQ(index.substr(0, 24), "[DELETEFILE]\r\nSize=0\r\n[N");
  EXPECT_EQ(test::ListedNumbers(m_dst), std::vector<int32_t>{0});
}

// A test run rebuilds the state and compares, but the destination keeps every byte and
// every time; so does a restore.
TEST_F(RunStoreTest, TestRunAndRestoreLeaveTheStoreUntouched) {
  SetSource(Runs()[0]);
  ASSERT_EQ(Run(), EStartOutcome::kCompleted);
  SetSource(Runs()[1]);
  ASSERT_EQ(Run(), EStartOutcome::kCompleted);
  SetSource(Runs()[2]);
  const std::vector<CTreeRow> before = ReadTree(m_dst, true);
  ASSERT_EQ(Run(true), EStartOutcome::kCompleted);
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), before), "");
  Restored(1);
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), before), "");
  ASSERT_FALSE(m_host.m_summaries.empty());
  EXPECT_GT(m_host.m_summaries.back().m_nCopiedFiles, 0) << "the test run compared with the rebuilt state";
}

// A reverse run reads the rebuilt state as its source and writes into the source
// folder: it saves no generation.
TEST_F(RunStoreTest, ReverseRunSavesNoGeneration) {
  SetSource(Runs()[0]);
  ASSERT_EQ(Run(), EStartOutcome::kCompleted);
  test::BuildTree(m_src, {{"only-in-source.txt", "s", T(9)}});
  ::unlink((m_src + "/a.txt").c_str());
  const std::vector<CTreeRow> before = ReadTree(m_dst, true);
  ASSERT_EQ(Run(false, true), EStartOutcome::kCompleted) << ::testing::PrintToString(ErrorsAndMessages());
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), before), "");
  EXPECT_EQ(DiffRows(ReadTree(m_src), Runs()[0]), "") << "the source was brought back to the stored state";
}

// The store records each file under the name it was written with.
TEST_F(RunStoreTest, StoreHoldsTheNamesAsWritten) {
  struct CCase {
    const char* name;
    void (*set)(CCopyPrm& prm);
  };
  const CCase cases[] = {
      {"upper case", [](CCopyPrm& prm) { prm.m_bUpper = 1; }},
      {"flat copy", [](CCopyPrm& prm) { prm.m_bFlat = 1; }},
      {"date prefix", [](CCopyPrm& prm) { prm.m_bNameDate = 1; }},
  };
  const std::vector<CTreeRow> source = {{"a.txt", "a", T(1)}, {"sub/b.txt", "b", T(1)}, {"sub/deep/c.txt", "c", T(1)}};
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetSource(source);
    // The same item without generations shows what a run writes. (A run puts the list
    // back as it was, so the item is looked up afresh after each one.)
    const CCopyDirInfo kept = Item();
    c.set(Item().m_prm);
    Item().m_prm.m_bDiff = 0;
    Item().m_strDstDir = m_dir / "plain";
    ASSERT_EQ(Run(), EStartOutcome::kCompleted);
    Item().m_prm.m_bDiff = 1;
    Item().m_strDstDir = m_dst;
    ASSERT_EQ(Run(), EStartOutcome::kCompleted);
    EXPECT_EQ(DiffRows(Restored(0), ReadTree(m_dir / "plain")), "");
    EXPECT_EQ(DiffRows(ReadTree(m_dst + "/DIFF000/FILE"), ReadTree(m_dir / "plain")), "");
    Item() = kept;
    ASSERT_TRUE(RemoveTreeSilently(m_dst));
    ASSERT_TRUE(RemoveTreeSilently(m_dir / "plain"));
  }
}

// A store that cannot be read is no empty state: the item fails and nothing is written,
// in the store by a forward run, in the source by a reverse run that mirrors (against an
// empty state it would delete every file of the source).
TEST_F(RunStoreTest, DamagedStoreFailsTheItemAndWritesNothing) {
  SetSource(Runs()[0]);
  ASSERT_EQ(Run(), EStartOutcome::kCompleted);
  test::WriteFileBytes(m_dst + "/DIFF000/DELETE.DAT", "[DELETEFILE]\r\nSize=1\r\nDelFile0=../../outside\r\n");
  SetSource(Runs()[1]);
  const std::vector<CTreeRow> before = ReadTree(m_dst, true);
  EXPECT_EQ(Run(), EStartOutcome::kStopped);
  ASSERT_EQ(m_host.m_errors.size(), 1u);
  EXPECT_EQ(m_host.m_errors[0], "世代管理情報が壊れています\n" + m_dst + "/DIFF000/DELETE.DAT\nDelFile0=../../outside");
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), before), "");

  const std::vector<CTreeRow> source = ReadTree(m_src, true);
  m_host.m_errors.clear();
  EXPECT_EQ(Run(false, true), EStartOutcome::kStopped);
  EXPECT_EQ(m_host.m_errors.size(), 1u);
  EXPECT_EQ(DiffRows(ReadTree(m_src, true), source), "");
  EXPECT_EQ(DiffRows(ReadTree(m_dst, true), before), "");
}

// A count outside 1 to 999 that a document holds is taken as the nearest of the two.
TEST_F(RunStoreTest, CountOutsideItsRangeIsClamped) {
  for (const int32_t count : {0, -7, 5000}) {
    SCOPED_TRACE(count);
    ASSERT_TRUE(RemoveTreeSilently(m_dst));
    Item().m_prm.m_nDiffCount = count;
    for (size_t r = 0; r < 3; ++r) {
      SetSource(Runs()[r]);
      ASSERT_EQ(Run(), EStartOutcome::kCompleted);
    }
    EXPECT_EQ(test::ListedNumbers(m_dst).size(), count > 0 ? 3u : 1u);
    EXPECT_EQ(DiffRows(Restored(count > 0 ? 2 : 0), ReadTree(m_src)), "");
  }
}

}  // namespace
}  // namespace ostrivane
