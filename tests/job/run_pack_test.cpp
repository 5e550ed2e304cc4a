// How the job runner uses the archiver: an archive that could not be unpacked and is
// gone on without is never renewed (nor a generation saved against it), and the
// whole-list archive the first item set up is packed after the last item under the
// first item's name, whatever the last item's switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job/job_fixture.h"
#include "core/lexical_path.h"
#include "job/run_list.h"

namespace ostrivane {
namespace {

using test::CJobFixture;

// Records every call as "extract ARCHIVE" / "pack ARCHIVE"; an extraction of an archive
// whose name holds m_strFailing fails.
class CRecordingArchiver final : public IRunArchiver {
 public:
  bool Available() override { return true; }
  std::string Extract(const std::string& archive, const std::string&, const std::string&) override {
    m_calls.push_back("extract " + archive);
    const bool fails = !m_strFailing.empty() && archive.find(m_strFailing) != std::string::npos;
    return fails ? "UNLHA32.DLL ｴﾗｰ[8004]" : "";
  }
  std::string Pack(const std::string& folder, const std::string& archive, const std::string&) override {
    m_calls.push_back("pack " + archive);
    m_packedFolders.push_back(folder);
    return "";
  }
  std::vector<std::string> m_calls;
  std::vector<std::string> m_packedFolders;
  std::string m_strFailing;
};

// Plug-ins that also record where each packing call points, into the same list as an
// archiver that records its packing: the order of both shows.
class CPackingPlugins final : public test::CFakePlugins {
 public:
  void OnPacStart(CItemRun& run, const std::string& folder, const std::string& archive) override {
    m_calls.push_back(StrPrintf("pacstart %d %s %s", run.m_nIndex + 1, folder.c_str(), archive.c_str()));
  }
  void OnPacFinish(CItemRun& run, const std::string& folder, const std::string& archive) override {
    m_calls.push_back(StrPrintf("pacfinish %d %s %s", run.m_nIndex + 1, folder.c_str(), archive.c_str()));
  }
  void OnAllPacStart(const std::string& folder, const std::string& archive) override {
    m_calls.push_back("allpacstart " + folder + " " + archive);
  }
  void OnAllPacFinish(const std::string& folder, const std::string& archive) override {
    m_calls.push_back("allpacfinish " + folder + " " + archive);
  }
};

class CSharedLogArchiver final : public IRunArchiver {
 public:
  explicit CSharedLogArchiver(std::vector<std::string>& calls) : m_calls(calls) {}
  bool Available() override { return true; }
  std::string Extract(const std::string&, const std::string&, const std::string&) override { return ""; }
  std::string Pack(const std::string&, const std::string& archive, const std::string&) override {
    m_calls.push_back("pack " + archive);
    return "";
  }

 private:
  std::vector<std::string>& m_calls;
};

class CRecordingGenerations final : public IGenerationStore {
 public:
  bool Restore(CItemRun&, INotice*) override {
    ++m_nRestores;
    return true;
  }
  bool Save(CItemRun&, INotice*) override {
    ++m_nSaves;
    return true;
  }
  int m_nRestores = 0;
  int m_nSaves = 0;
};

class RunPackTest : public ::testing::Test, public CJobFixture {
 protected:
  RunPackTest() {
    m_seams.archiver = &m_archiver;
    m_seams.generations = &m_generations;
    Tree("src1", {{"a.txt", "1"}});
    Tree("src2", {{"b.txt", "2"}});
  }
  CCopyDirInfo& PackedItem(const std::string& src, const std::string& dst, const std::string& name) {
    CCopyDirInfo& item = AddItem(src, dst);
    item.m_prm.m_bPack = 1;
    item.m_prm.m_strPacName = name;
    item.m_prm.m_nErrorMode = 2;  // skip and go on
    return item;
  }
  std::vector<std::string> Packs() const {
    std::vector<std::string> packs;
    for (const std::string& call : m_archiver.m_calls) {
      if (call.rfind("pack ", 0) == 0) packs.push_back(call);
    }
    return packs;
  }

  CRecordingArchiver m_archiver;
  CRecordingGenerations m_generations;
};

TEST_F(RunPackTest, AnArchiveNotUnpackedIsNeitherRepackedNorItsGenerationsSaved) {
  for (const bool singlePass : {true, false}) {
    SCOPED_TRACE(singlePass ? "one pass" : "two passes");
    m_archiver = CRecordingArchiver();
    m_archiver.m_strFailing = "bad.LZH";
    m_generations = CRecordingGenerations();
    m_list.m_items.SetSize(0);
    PackedItem("src1", "dst1", "bad").m_prm.m_bDiff = 1;
    PackedItem("src2", "dst2", "good");
    ASSERT_EQ(RunJob(singlePass), 1);
    EXPECT_EQ(Packs(), std::vector<std::string>{"pack " + m_dir / "dst2/good.LZH"});
    EXPECT_EQ(m_generations.m_nSaves, 0);
    // Both lines come from the pass that unpacks; with two passes the second one adds
    // to its log, never starts it afresh.
    const std::string log = LogText("osv@log.txt");
    EXPECT_NE(log.find("※ 解凍処理に失敗\r\nUNLHA32.DLL ｴﾗｰ[8004]"), std::string::npos) << log;
    const size_t kept = log.find("※ 解凍できなかった圧縮ファイルは更新しません");
    ASSERT_NE(kept, std::string::npos) << log;
    EXPECT_NE(log.find(m_dir / "dst1/bad.LZH", kept), std::string::npos) << log;
  }
}

// A reverse run that mirrors into the source against an archive it could not unpack
// would compare the source with nothing: the source loses nothing, whatever the answer.
TEST_F(RunPackTest, AReverseRunAgainstAnArchiveNotUnpackedDeletesNothingInTheSource) {
  Tree("src1", {{"a.txt", "1"}, {"sub/b.txt", "2"}});
  m_archiver.m_strFailing = "bad.LZH";
  CCopyDirInfo& item = PackedItem("src1", "dst1", "bad");
  item.m_prm.m_bDelDst = 1;
  item.m_prm.m_bConfirmDelete = 0;
  for (const bool withGenerations : {false, true}) {
    SCOPED_TRACE(withGenerations ? "with generations" : "plain");
    item.m_prm.m_bDiff = withGenerations;
    const std::vector<test::CTreeRow> before = test::ReadTree(m_dir / "src1", true);
    RunJob(true, false, true);
    EXPECT_EQ(test::DiffRows(test::ReadTree(m_dir / "src1", true), before), "");
    EXPECT_TRUE(Packs().empty());
  }
}

TEST_F(RunPackTest, TheWholeListArchiveIsPackedAfterTheLastItemUnderTheFirstItemsName) {
  struct {
    const char* name;
    bool lastPacks;
    bool lastPacksAll;
  } const cases[] = {
      {"last item does not pack", false, false},
      {"last item packs on its own", true, false},
      {"last item packs into the list", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_archiver = CRecordingArchiver();
    m_list.m_items.SetSize(0);
    CCopyDirInfo& first = PackedItem("src1", "dst1", "one");
    first.m_prm.m_bPackAll = 1;
    first.m_prm.m_strPacAllName = "all";
    CCopyDirInfo& last = c.lastPacks ? PackedItem("src2", "dst2", "two") : AddItem("src2", "dst2");
    last.m_prm.m_bPackAll = c.lastPacksAll;
    last.m_prm.m_strPacAllName = "other";
    ASSERT_EQ(RunJob(true), 1);
    const std::vector<std::string> packs = Packs();
    ASSERT_FALSE(packs.empty());
    EXPECT_EQ(packs.back(), "pack " + m_dir / "dst1/all.LZH");
    EXPECT_EQ(std::count(packs.begin(), packs.end(), packs.back()), 1);
    EXPECT_EQ(packs.size(), c.lastPacks ? 3u : 2u);
  }
}

TEST_F(RunPackTest, AWholeListArchiveNotUnpackedIsLeftAsItIs) {
  m_archiver.m_strFailing = "all.LZH";
  CCopyDirInfo& first = PackedItem("src1", "dst1", "one");
  first.m_prm.m_bPackAll = 1;
  first.m_prm.m_strPacAllName = "all";
  PackedItem("src2", "dst2", "two");
  ASSERT_EQ(RunJob(true), 1);
  // The first item's archive lives inside the kept one; the second's is its own.
  EXPECT_EQ(Packs(), std::vector<std::string>{"pack " + m_dir / "dst2/two.LZH"});
}

TEST_F(RunPackTest, ATestRunUnpacksAndNeverPacks) {
  CCopyDirInfo& first = PackedItem("src1", "dst1", "one");
  first.m_prm.m_bPackAll = 1;
  first.m_prm.m_strPacAllName = "all";
  ASSERT_EQ(RunJob(true, true), 1);
  EXPECT_FALSE(m_archiver.m_calls.empty());
  EXPECT_TRUE(Packs().empty());
}

TEST_F(RunPackTest, ThePlugInsHearOfEveryPackingWithItsFolderAndArchive) {
  CPackingPlugins plugins;
  CSharedLogArchiver archiver(plugins.m_calls);
  m_seams.plugins = &plugins;
  m_seams.archiver = &archiver;
  Tree("src3", {{"c.txt", "3"}});
  CCopyDirInfo& first = PackedItem("src1", "dst1", "one");
  first.m_prm.m_bPackAll = 1;
  first.m_prm.m_strPacAllName = "all";
  PackedItem("src2", "dst2", "two").m_prm.m_bPackAll = 1;
  PackedItem("src3", "dst3", "three");  // its own archive, in its own destination
  for (const bool singlePass : {true, false}) {
    SCOPED_TRACE(singlePass ? "one pass" : "two passes");
    plugins.m_calls.clear();
    ASSERT_EQ(RunJob(singlePass), 1);
    // The whole-list pack folder is a work folder of the run: taken from the first
    // archive packed into it.
    std::string packFolder;
    for (const std::string& call : plugins.m_calls) {
      if (call.rfind("pack ", 0) == 0 && call.find("/one.LZH") != std::string::npos) {
        packFolder = ParentPath(call.substr(5));
      }
    }
    ASSERT_FALSE(packFolder.empty());
    EXPECT_NE(packFolder, m_dir / "dst1");
    std::vector<std::string> expected;
    const auto item = [&](int number, const std::string& folder, const std::string& name) {
      const std::string where = StrPrintf(" %d ", number) + folder + " " + name;
      // The counting pass of the two-pass form calls no plug-in: both forms hear the same.
      expected.push_back(StrPrintf("start %d", number));
      expected.insert(expected.end(), {"pacstart" + where, "pack " + JoinPath(folder, name), "pacfinish" + where});
    };
    item(1, packFolder, "one.LZH");
    expected.push_back("finish 1");
    item(2, packFolder, "two.LZH");
    expected.push_back("finish 2");
    item(3, m_dir / "dst3", "three.LZH");
    // The whole-list archive is packed in the last item's pass, before that item finishes.
    const std::string all = m_dir / "dst1" + " all.LZH";
    expected.insert(expected.end(), {"allpacstart " + all, "pack " + m_dir / "dst1/all.LZH", "allpacfinish " + all,
                                     "finish 3", "end 1/3", "end 2/3", "end 3/3"});
    std::vector<std::string> calls = plugins.m_calls;
    // Standby comes between start and packing; its place is another test's concern.
    std::erase_if(calls, [](const std::string& call) { return call.rfind("standby", 0) == 0; });
    EXPECT_EQ(calls, expected);
  }
}

}  // namespace
}  // namespace ostrivane
