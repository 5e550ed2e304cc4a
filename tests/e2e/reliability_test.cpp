// What a run does when the world does not hold still or says no: a test run over every
// kind of change leaves both sides exactly as they were; a source file that vanishes, a
// file that becomes a folder between the reading and the copying, and a destination
// folder that may not be written are reported through the error policy, the run goes
// on or stops as the policy says, and nothing else is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "job/job_fixture.h"
#include "platform/file_ops.h"
#include "support/as_other_user.h"
#include "support/run_program.h"

namespace ostrivane {
namespace {

using test::CJobFixture;
using test::CTreeRow;
using test::DiffRows;
using test::ReadFileBytes;
using test::ReadTree;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ReliabilityTest : public ::testing::Test, public CJobFixture {
 protected:
  // One item from src to dst with the error policy given, confirmations off.
  CCopyDirInfo& Item(int32_t errorMode) {
    CCopyDirInfo& item = AddItem("src", "dst");
    item.m_prm.m_nErrorMode = errorMode;
    item.m_prm.m_bConfirmOverwrite = item.m_prm.m_bConfirmDelete = 0;
    return item;
  }

  const std::vector<CTreeRow> m_tree = {
      {"a.txt", "alpha", 1000000000}, {"b.txt", "bravo", 1000000000}, {"c.txt", "charlie", 1000000000}};
};

TEST_F(ReliabilityTest, ATestRunOfEveryKindOfChangeLeavesBothSidesAsTheyWere) {
  Tree("a", {{"same.txt", "s", 1000000000},
             {"newer.txt", "new", 1100000000},
             {"ro.txt", "read-only", 1000000000, 0444},
             {"link", "same.txt", 1000000000, S_IFLNK | 0777},
             {"sub/deep/x.txt", "x", 1000000000},
             {"only-src.txt", "o", 1000000000},
             {"locked/", "", 1000000000, 0555}});
  Tree("b", {{"same.txt", "s", 1000000000},
             {"newer.txt", "old", 900000000},
             {"only-dst.txt", "d", 900000000},
             {"olddir/z.txt", "z", 900000000},
             {"private/", "", 900000000, 0700}});
  Tree("e", {});
  const std::string doc = m_dir / "list.qvn";
  const std::map<std::string, std::string> env = {{"OSTRIVANE_HOME", m_home}};
  ASSERT_EQ(test::RunCliProgram({"new", doc}, env).status, 0);
  const std::vector<std::vector<std::string>> items = {
      // Mirroring both ways, the overwritten file moved aside into e first.
      {"--src", m_dir / "a", "--dst", m_dir / "b", "--set", "m_bDelDst=1", "--set", "m_bDelSrc=1", "--set",
       "m_nOverwriteMode=3", "--set", "m_strMoveDir=" + m_dir / "e"},
      // Moving into a destination that does not exist yet.
      {"--src", m_dir / "a", "--dst", m_dir / "c", "--set", "m_bMove=1"},
      // Flat, upper-case and dated names, attributes set, a plain overwrite in place.
      {"--src", m_dir / "a", "--dst", m_dir / "b", "--set", "m_bFlat=1", "--set", "m_bUpper=1", "--set",
       "m_bNameDate=1", "--set", "m_bSetAttr=1", "--set", "m_nSetAttr=0x2", "--set", "m_bSafeOverwrite=0",
       "--set", "m_nDateMode=0", "--set", "m_bVerify=1"},
  };
  for (const auto& item : items) {
    std::vector<std::string> add = {"add", doc};
    add.insert(add.end(), item.begin(), item.end());
    add.insert(add.end(), {"--set", "m_bConfirmOverwrite=0", "--set", "m_bConfirmDelete=0"});
    const auto added = test::RunCliProgram(add, env);
    ASSERT_EQ(added.status, 0) << added.err;
  }
  std::vector<std::vector<CTreeRow>> before;
  for (const char* side : {"a", "b", "e"}) before.push_back(ReadTree(m_dir / side, true));

  for (const char* form : {"--single-pass", "--reverse"}) {
    SCOPED_TRACE(form);
    const auto run = test::RunCliProgram({"run", doc, "--test", "--yes", form}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("コピーしたファイル数："), std::string::npos);
    EXPECT_EQ(run.out.find("コピーしたファイル数：0\n"), std::string::npos) << run.out;
    int i = 0;
    for (const char* side : {"a", "b", "e"}) EXPECT_EQ(DiffRows(ReadTree(m_dir / side, true), before[i++]), "") << side;
    EXPECT_EQ(PathKind(m_dir / "c"), EPathKind::kNothing);
  }
  const auto run = test::RunCliProgram({"run", doc, "--test", "--yes"}, env);
  EXPECT_EQ(run.status, 0) << run.err;
  // The log tells what a real run would have done.
  const std::string log = ReadFileBytes(m_home + "/osv@log.txt");
  for (const char* line : {"             newer.txt\r\n", "_newer.txt", "    ★ ﾌｫﾙﾀﾞの作成\r\n",
                           "only-dst.txt", "only-src.txt"}) {
    EXPECT_TRUE(Contains(log, line)) << line;
  }
  int i = 0;
  for (const char* side : {"a", "b", "e"}) EXPECT_EQ(DiffRows(ReadTree(m_dir / side, true), before[i++]), "") << side;
  EXPECT_EQ(PathKind(m_dir / "c"), EPathKind::kNothing);
}

// Between the reading pass and the copying pass something happens to b.txt.
struct CChange {
  const char* name;
  std::function<void(const std::string& src)> change;
};

const CChange kChanges[] = {
    {"vanished", [](const std::string& src) { ASSERT_EQ(::unlink((src + "/b.txt").c_str()), 0); }},
    {"became a folder",
     [](const std::string& src) {
       ASSERT_EQ(::unlink((src + "/b.txt").c_str()), 0);
       ASSERT_EQ(::mkdir((src + "/b.txt").c_str(), 0755), 0);
       test::WriteFileBytes(src + "/b.txt/inner.txt", "inner");
     }},
};

TEST_F(ReliabilityTest, AFileThatChangesBetweenTheReadingAndTheCopyingIsReported) {
  for (const CChange& change : kChanges) {
    for (int32_t policy : {2, 3}) {
      SCOPED_TRACE(std::string(change.name) + (policy == 2 ? ", skip" : ", stop"));
      ASSERT_TRUE(RemoveTreeSilently(m_dir / "src"));
      ASSERT_TRUE(RemoveTreeSilently(m_dir / "dst"));
      Tree("src", m_tree);
      m_list.m_items.RemoveAll();
      Item(policy);
      // The plug-ins' start of the copying pass comes after the reading pass.
      m_plugins.m_onStart = [&](CItemRun&) { change.change(m_dir / "src"); };
      m_host.m_errors.clear();
      EXPECT_EQ(RunJob(false), policy == 2 ? 1 : 0);
      EXPECT_TRUE(m_host.m_errors.empty());  // the policy answered
      EXPECT_TRUE(Contains(LogText("osv@log.txt"), "※ コピーに失敗:" + m_dir / "src/b.txt"));
      // a.txt was copied before, c.txt only when the run went on; b.txt never, and no
      // partial or aside file is left beside them.
      std::vector<CTreeRow> expected = {m_tree[0]};
      if (policy == 2) expected.push_back(m_tree[2]);
      EXPECT_EQ(DiffRows(ReadTree(m_dir / "dst"), expected), "");
      EXPECT_EQ(ReadFileBytes(m_dir / "src/a.txt"), "alpha");
      EXPECT_EQ(ReadFileBytes(m_dir / "src/c.txt"), "charlie");
    }
  }
  m_plugins.m_onStart = nullptr;
}

TEST_F(ReliabilityTest, ADestinationFolderThatMayNotBeWrittenIsReported) {
  test::RunUnprivileged(m_dir, [this](const std::string& work) {
    for (int32_t policy : {2, 3}) {
      SCOPED_TRACE(policy == 2 ? "skip" : "stop");
      const std::string src = work + "/src" + std::to_string(policy);
      const std::string dst = work + "/dst" + std::to_string(policy);
      ::mkdir(src.c_str(), 0755);
      ::mkdir(dst.c_str(), 0755);
      test::BuildTree(src, {{"a.txt", "alpha", 1000000000},
                            {"locked/new.txt", "new", 1000000000},
                            {"locked/old.txt", "newer", 1100000000},
                            {"z.txt", "zulu", 1000000000},
                            {"zz/after.txt", "after", 1000000000}});
      const std::vector<CTreeRow> locked = {{"locked/", "", 900000000, 0555}, {"locked/old.txt", "old", 900000000}};
      test::BuildTree(dst, locked);
      m_list.m_items.RemoveAll();
      CCopyDirInfo item;
      item.m_strSrcDir = src;
      item.m_strDstDir = dst;
      item.m_prm.m_nErrorMode = policy;
      item.m_prm.m_bConfirmOverwrite = 0;
      item.m_prm.m_nLogPlace = 3;
      item.m_prm.m_strLogDir = work;
      m_list.m_items.Add(item);
      m_host.m_errors.clear();
      EXPECT_EQ(RunJob(true), policy == 2 ? 1 : 0);
      EXPECT_TRUE(m_host.m_errors.empty());
      EXPECT_TRUE(Contains(ReadFileBytes(work + "/osv@log.txt"), "※ コピーに失敗:" + src + "/locked/"));
      // The locked folder is as it was; the files of the root level before it are
      // copied, the folder after it only when the run goes on.
      std::vector<CTreeRow> expected = locked;
      expected.push_back({"a.txt", "alpha", 1000000000});
      expected.push_back({"z.txt", "zulu", 1000000000});
      if (policy == 2) expected.push_back({"zz/after.txt", "after", 1000000000});
      EXPECT_EQ(DiffRows(ReadTree(dst, true), expected), "");
    }
  });
}

}  // namespace
}  // namespace ostrivane
