/*
 * Runs the folder scan on real trees in a temporary directory and checks the records it leaves. A
 * test builds the trees, sets options and then masks, scans, and looks at the CFolder tree, the
 * progress entries or the log. The scan is used in two forms: a reading one whose folder states
 * are completed afterwards by PropagateStates, and a comparing one that calls a visitor before and
 * after the sub-folders and pairs source with destination. Both have to arrive at the same states.
 * Clock and run flag belong to the fixture, so retries take no real time and a stop can be placed
 * exactly.
 */
#include "engine/folder_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "core/lexical_path.h"
#include "platform/local_time.h"
#include "support/fake_clock.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"
#include "support/as_other_user.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CTreeRow;

// Keeps every report as texts; can clear the run flag at a chosen report.
class CProgressLog final : public IProgress {
 public:
  struct CEntry {
    std::string status, folder, file;
  };
  void Report(const CProgressInfo& info) override {
    // A null text is kept as an empty one, because a std::string must not be built from a null
    // pointer.
    m_entries.push_back({info.status ? info.status : "", info.folder ? info.folder : "",
                         info.file ? info.file : ""});
    // The count includes the entry just stored, so the first report calls back with 1.
    if (m_onReport) m_onReport(static_cast<int>(m_entries.size()));
  }
  void ResetTexts() override {}
  std::vector<CEntry> m_entries;
  std::function<void(int)> m_onReport;
};

// The admitted tree as lines: "rel/" for a folder, "rel/name" for a file, "!" marking a
// folder that is not complete.
void ListLines(const CFolder& folder, const std::string& rel, std::vector<std::string>& out) {
  // Files come before sub-folders, each in record order, and a folder's contents follow its own
  // line directly.
  for (int i = 0; i < folder.m_subFiles.GetCount(); ++i) {
    out.push_back(rel + folder.m_subFiles.GetAt(i).m_strName);
  }
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    const CFolder& sub = folder.m_subFolders.GetAt(i);
    out.push_back(rel + sub.m_strName + "/" + (sub.m_bComplete ? "" : "!"));
    ListLines(sub, rel + sub.m_strName + "/", out);
  }
}
std::vector<std::string> Lines(const CFolder& root) {
  std::vector<std::string> out;
  // The root has no line of its own, so a bare "!" in front says that it is incomplete.
  if (!root.m_bComplete) out.push_back("!");
  ListLines(root, "", out);
  return out;
}

using CStates = std::map<std::string, int32_t>;
void CollectStates(const CFolder& folder, CStates& out) {
  // Keyed by relative path; the root's key is the empty string.
  out[folder.m_strRel] = folder.m_nState;
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) CollectStates(folder.m_subFolders.GetAt(i), out);
}

// Records what the comparing scan hands over: each folder's state at OnFolder, its
// counterpart, and the counterpart's sub-folders still unmatched once its own are done.
// It reads the counterpart level from disk, as the copy pass does.
class CRecordingVisitor final : public IFolderVisitor {
 public:
  CRecordingVisitor(CItemRun& run, std::string dstRoot) : m_run(run), m_dstRoot(std::move(dstRoot)) {}
  int OnFolder(CFolder& src, CFolder* counterpart, bool root) override {
    m_states[src.m_strRel] = src.m_nState;
    m_order.push_back("enter " + src.m_strRel);
    // The counterpart has to be read here: its sub-folders are what the scan pairs with the
    // source's own once this call returns. A placeholder has no folder on disk and is not read.
    if (counterpart && !counterpart->m_bPlaceholder) {
      const std::string name = root ? "dst" : src.m_strName;
      const std::string path = JoinPath(m_dstRoot, src.m_strRel);
      const CFolderPlace place{.path = path, .rel = src.m_strRel, .name = name, .root = root};
      if (!ScanFolder(m_run, *counterpart, place, EScanReport::kQuiet)) return 0;
    }
    // Short form of the pairing: the counterpart's relative path or "-", then V if the counterpart
    // is a placeholder and P if the source folder is marked as having one.
    std::string pair = counterpart ? counterpart->m_strRel : "-";
    if (counterpart && counterpart->m_bPlaceholder) pair += " V";
    if (src.m_bPeerPlaceholder) pair += " P";
    m_pairs[src.m_strRel] = pair;
    // Counts down before comparing, so a budget of 2 answers 1 for the first folder and 0 for the
    // second. 0 ends the scan.
    return --m_budget > 0 ? 1 : 0;
  }
  int OnSubFoldersDone(CFolder& src, CFolder* counterpart, bool root) override {
    m_order.push_back("leave " + src.m_strRel);
    if (counterpart) {
      // Only now is the unmatched mark final: while sub-folders of src were still to come, one of
      // them could have claimed the record. What is left exists in the destination alone.
      for (int i = 0; i < counterpart->m_subFolders.GetCount(); ++i) {
        const CFolder& sub = counterpart->m_subFolders.GetAt(i);
        if (sub.m_bUnmatched) m_dstOnly.push_back(JoinPath(src.m_strRel, sub.m_strName));
      }
    }
    return 1;
  }
  CItemRun& m_run;
  std::string m_dstRoot;
  CStates m_states;
  std::map<std::string, std::string> m_pairs;
  std::vector<std::string> m_order;
  std::vector<std::string> m_dstOnly;
  // Large enough that no tree built here uses it up; a test lowers it to stop the scan.
  int m_budget = 1 << 30;
};

class FolderScanTest : public ::testing::Test {
 protected:
  // m_run is declared last because it is built from the four members named here. It sees later
  // changes to m_item and m_flag, which is how tests alter options and stop a scan.
  FolderScanTest() : m_run(m_item, m_flag, m_progress, m_clock) {}

  // The folder is made even for an empty row list, which gives tests an empty destination. A
  // second call on the same folder adds to what is there, since a failing mkdir is ignored.
  void Build(const std::vector<CTreeRow>& rows, const std::string& under = "src") {
    ::mkdir((m_tmp / under).c_str(), 0755);
    test::BuildTree(m_tmp / under, rows);
  }
  // Call this after the options are set: m_bOthersIgnore is copied from them into the masks, and a
  // later change would not reach m_run. A failing ASSERT_ leaves only this helper, not the test
  // that called it.
  void SetMasks(const char* copy, const char* noCopy = "", const char* ignore = "") {
    ASSERT_EQ(m_run.m_masks.m_mskCopy.Parse(copy), 0);
    ASSERT_EQ(m_run.m_masks.m_mskNoCopy.Parse(noCopy), 0);
    ASSERT_EQ(m_run.m_masks.m_mskIgnore.Parse(ignore), 0);
    m_run.m_masks.m_bOthersIgnore = m_item.m_prm.m_bOthersIgnore;
  }
  // The reading-only scan of the source tree, states completed afterwards.
  int ScanSource() {
    // Without visitor or counterpart the scan finds only each folder's own state; PropagateStates
    // then brings the states down through the tree. It also runs after a stopped scan, and the
    // scan's result is what is returned.
    const int result = ScanTree(m_run, m_run.m_fldSrc, {.path = m_tmp / "src", .name = "src"});
    PropagateStates(m_run.m_fldSrc, m_item.m_prm.m_bSubFolders != 0);
    return result;
  }
  CStates SourceStates() {
    CStates states;
    CollectStates(m_run.m_fldSrc, states);
    return states;
  }
  int ScanCompared(CRecordingVisitor& visitor, bool withDst = true) {
    // The visitor reads the destination only once the scan has begun, so its root gets its path
    // and names here; the paths of placeholders are formed from them.
    m_run.m_fldDst.SetNames(m_tmp / "dst", "", "dst");
    return ScanTree(m_run, m_run.m_fldSrc,
                    {.path = m_tmp / "src", .name = "src", .counterpart = withDst ? &m_run.m_fldDst : nullptr,
                     .visitor = &visitor});
  }

  test::CTempDir m_tmp;
  CCopyDirInfo m_item;
  CRunFlag m_flag{1};
  CProgressLog m_progress;
  test::CFakeClock m_clock;
  CItemRun m_run;
};

// ---- Admission ----------------------------------------------------------------------

struct CAdmitCase {
  const char* label;
  const char* copy;
  const char* ignore;
  std::function<void(CCopyPrm&)> options;
  const char* rel;
  const char* name;
  bool root;
  bool admitted;
  // Last and with a default, because a single case sets it.
  const char* noCopy = "";
};

void NoOptions(CCopyPrm&) {}

TEST_F(FolderScanTest, SubFolderAdmissionFollowsTheFirstRuleThatApplies) {
  // Rules are asked directly with a relative path and a name; nothing is read from disk. The
  // ignore mask wins over the rest. With sub-folders off, only a folder on the way to a copy mask
  // or below one passes: for x/docs/ that is x but not y. For docs/ the folder a/docs is refused,
  // being deeper than the mask reaches.
  const auto subFoldersOff = [](CCopyPrm& p) { p.m_bSubFolders = 0; };
  // With either deletion on, a rooted mask such as /docs/ no longer keeps other first-level
  // folders out: they are read, though a state of 4 later leaves them unselected.
  const auto delDst = [](CCopyPrm& p) { p.m_bDelDst = 1; };
  const auto delSrc = [](CCopyPrm& p) { p.m_bDelSrc = 1; };
  const auto othersIgnore = [](CCopyPrm& p) { p.m_bOthersIgnore = 1; };
  const auto othersIgnoreNotSub = [](CCopyPrm& p) { p.m_bOthersIgnore = 1; p.m_bSubOfCopied = 0; };
  const CAdmitCase cases[] = {
      {"defaults", "", "", NoOptions, "", "x", true, true},
      {"defaults below root", "", "", NoOptions, "a/b", "x", false, true},
      {"ignored folder", "", "obj/", NoOptions, "a", "obj", false, false},
      {"ignored folder at root", "", "obj/", NoOptions, "", "obj", true, false},
      {"sub-folders off, no folder mask", "", "", subFoldersOff, "", "x", true, false},
      {"sub-folders off, on the way to docs", "x/docs/", "", subFoldersOff, "", "x", true, true},
      {"sub-folders off, not on the way", "x/docs/", "", subFoldersOff, "", "y", true, false},
      {"sub-folders off, below docs", "docs/", "", subFoldersOff, "docs", "deep", false, true},
      {"sub-folders off, docs deeper than the prefix", "docs/", "", subFoldersOff, "a", "docs", false, false},
      {"rooted only, other first-level folder", "/docs/", "", NoOptions, "", "x", true, false},
      {"rooted only, the rooted folder", "/docs/", "", NoOptions, "", "docs", true, true},
      {"rooted only, below the root any folder", "/docs/", "", NoOptions, "x", "y", false, true},
      {"rooted only, destination deletion", "/docs/", "", delDst, "", "x", true, true},
      {"rooted only, source deletion", "/docs/", "", delSrc, "", "x", true, true},
      {"two rooted masks", "/docs/ /src/", "", NoOptions, "", "x", true, false},
      {"one unrooted mask among rooted", "/docs/ bin/", "", NoOptions, "", "x", true, true},
      {"rooted, with file masks only", "*.txt", "", NoOptions, "", "x", true, true},
      {"others ignored at root: copied folder", "src/", "obj/", othersIgnore, "", "src", true, true},
      {"others ignored at root: other folder", "src/", "obj/", othersIgnore, "", "x", true, false},
      {"others ignored below root: any folder", "src/", "obj/", othersIgnore, "src", "lib", false, true},
      {"others ignored below root: ignored", "src/", "obj/", othersIgnore, "src/lib", "obj", false, false},
      {"others ignored below root, no copy folder test", "src/", "", othersIgnore, "x", "y", false, true},
      {"others ignored without sub-of-copied", "src/", "", othersIgnoreNotSub, "src", "lib", false, false},
      {"others ignored without sub-of-copied: copied", "src/", "", othersIgnoreNotSub, "a", "src", false, true},
  };
  for (const CAdmitCase& c : cases) {
    // Starts each case from default options, since the lambdas only switch things on or off. Masks
    // come after, because SetMasks copies one of the options.
    m_item.m_prm = CCopyPrm();
    c.options(m_item.m_prm);
    SetMasks(c.copy, c.noCopy, c.ignore);
    EXPECT_EQ(AdmitSubFolder(m_run, c.rel, c.name, c.root), c.admitted) << c.label;
  }
}

TEST_F(FolderScanTest, FileAdmissionFollowsTheFirstRuleThatApplies) {
  const auto skipTop = [](CCopyPrm& p) { p.m_bSkipTopFiles = 1; };
  const auto foldersOnly = [](CCopyPrm& p) { p.m_bFoldersOnly = 1; };
  // Folders-only drops files below the root, but not when sub-folders are off; the case pair for
  // x/a.txt shows both outcomes.
  const auto foldersOnlyNoSub = [](CCopyPrm& p) { p.m_bFoldersOnly = 1; p.m_bSubFolders = 0; };
  const auto othersIgnore = [](CCopyPrm& p) { p.m_bOthersIgnore = 1; };
  // The last case keeps two questions apart: a file under the not-to-copy mask is still admitted
  // and recorded, and turning it down is left to the file decision.
  const CAdmitCase cases[] = {
      {"defaults", "", "", NoOptions, "", "a.txt", true, true},
      {"skip top files at root", "", "", skipTop, "", "a.txt", true, false},
      {"skip top files below", "", "", skipTop, "x", "a.txt", false, true},
      {"folders only below root", "", "", foldersOnly, "x", "a.txt", false, false},
      {"folders only at root", "", "", foldersOnly, "", "a.txt", true, true},
      {"folders only without sub-folders", "", "", foldersOnlyNoSub, "x", "a.txt", false, true},
      {"ignored file", "", "*.tmp", NoOptions, "x", "a.tmp", false, false},
      {"not ignored file", "", "*.tmp", NoOptions, "x", "a.txt", false, true},
      {"others ignored: not to copy", "*.txt", "", othersIgnore, "x", "a.doc", false, false},
      {"others ignored: to copy", "*.txt", "", othersIgnore, "x", "a.txt", false, true},
      {"not to copy is still read", "", "", NoOptions, "", "a.txt", true, true, "*.txt"},
  };
  for (const CAdmitCase& c : cases) {
    m_item.m_prm = CCopyPrm();
    c.options(m_item.m_prm);
    SetMasks(c.copy, c.noCopy, c.ignore);
    EXPECT_EQ(AdmitFile(m_run, c.rel, c.name, c.root), c.admitted) << c.label;
  }
}

TEST_F(FolderScanTest, LeftOutEntriesClearCompleteAndAreNotRead) {
  Build({{"a.txt", "1"}, {"b.tmp", "2"}, {"sub/c.txt", "3"}, {"obj/d.txt", "4"}, {"keep/e.tmp", "5"}});
  SetMasks("", "", "*.tmp obj/");
  ASSERT_EQ(ScanSource(), 1);
  // The root is incomplete through b.tmp and obj, and keep through e.tmp. sub lost nothing and
  // carries no mark, so a left-out entry marks only the folder that holds it.
  EXPECT_EQ(Lines(m_run.m_fldSrc), (std::vector<std::string>{"!", "a.txt", "keep/!", "sub/", "sub/c.txt"}));
}

// ---- States -------------------------------------------------------------------------

const std::vector<CTreeRow> kStateTree = {
    {"top.txt", "r"},          {"docs/a.txt", "a"},      {"docs/tmp/f.txt", "f"},
    {"x/docs/b.txt", "b"},     {"x/docs/deep/c.txt", "c"}, {"x/y/d.txt", "d"},
    {"tmp/e.txt", "e"},        {"tmp/sub/g.txt", "g"},   {"x/tmp/h.txt", "h"},
};

struct CStateCase {
  const char* label;
  const char* copy;
  const char* noCopy;
  std::function<void(CCopyPrm&)> options;
  // Full map, not a selection: a folder that should have stayed unread fails the comparison as an
  // extra key.
  CStates expected;
};

// In these cases 1 is a folder named by a copy mask, 2 one named by the not-to-copy mask, 3 the
// root or a folder that comes along, and 4 one that does not. With docs/ and tmp/ together,
// docs/tmp gets 3, because it lies below the copied docs, while x/tmp gets 2.
const CStateCase kStateCases[] = {
    {"docs/ folder mask", "docs/", "", NoOptions,
     {{"", 3}, {"docs", 1}, {"docs/tmp", 3}, {"tmp", 4}, {"tmp/sub", 4}, {"x", 4}, {"x/docs", 1},
      {"x/docs/deep", 3}, {"x/tmp", 4}, {"x/y", 4}}},
    {"/docs/ without deletion: other first-level folders unread", "/docs/", "", NoOptions,
     {{"", 3}, {"docs", 1}, {"docs/tmp", 3}}},
    {"/docs/ with destination deletion: read but not selected", "/docs/", "",
     [](CCopyPrm& p) { p.m_bDelDst = 1; },
     {{"", 3}, {"docs", 1}, {"docs/tmp", 3}, {"tmp", 4}, {"tmp/sub", 4}, {"x", 4}, {"x/docs", 4},
      {"x/docs/deep", 4}, {"x/tmp", 4}, {"x/y", 4}}},
    {"tmp/ not to copy below a copy folder mask is copied", "docs/", "tmp/", NoOptions,
     {{"", 3}, {"docs", 1}, {"docs/tmp", 3}, {"tmp", 2}, {"tmp/sub", 4}, {"x", 4}, {"x/docs", 1},
      {"x/docs/deep", 3}, {"x/tmp", 2}, {"x/y", 4}}},
    {"tmp/ not to copy alone", "", "tmp/", NoOptions,
     {{"", 3}, {"docs", 3}, {"docs/tmp", 2}, {"tmp", 2}, {"tmp/sub", 4}, {"x", 3}, {"x/docs", 3},
      {"x/docs/deep", 3}, {"x/tmp", 2}, {"x/y", 3}}},
    {"docs/ without sub-folders: nothing comes down", "docs/", "",
     [](CCopyPrm& p) { p.m_bSubFolders = 0; },
     {{"", 3}, {"docs", 1}, {"docs/tmp", 4}}},
    {"no masks", "", "", NoOptions,
     {{"", 3}, {"docs", 3}, {"docs/tmp", 3}, {"tmp", 3}, {"tmp/sub", 3}, {"x", 3}, {"x/docs", 3},
      {"x/docs/deep", 3}, {"x/tmp", 3}, {"x/y", 3}}},
};

TEST_F(FolderScanTest, StatesOfTheTwoPassFormFollowTheMasksAndThePropagation) {
  // One tree serves the whole table and the same root record is scanned again for each case. The
  // /docs/ case expects fewer folders than the one before it, so a rescan must drop old records.
  Build(kStateTree);
  for (const CStateCase& c : kStateCases) {
    m_item.m_prm = CCopyPrm();
    c.options(m_item.m_prm);
    SetMasks(c.copy, c.noCopy);
    ASSERT_EQ(ScanSource(), 1) << c.label;
    EXPECT_EQ(SourceStates(), c.expected) << c.label;
  }
}

TEST_F(FolderScanTest, SinglePassGivesEveryFolderTheSameStateAsTwoPass) {
  Build(kStateTree);
  // An empty destination gives the source root a counterpart without pairing any folder below it.
  Build({}, "dst");
  for (const CStateCase& c : kStateCases) {
    m_item.m_prm = CCopyPrm();
    c.options(m_item.m_prm);
    SetMasks(c.copy, c.noCopy);
    // New for each case, because its maps only grow. It notes the state inside OnFolder, so the
    // state has to be final by then; the two-pass form may still correct it after the scan.
    CRecordingVisitor visitor(m_run, m_tmp / "dst");
    ASSERT_EQ(ScanCompared(visitor), 1) << c.label;
    EXPECT_EQ(visitor.m_states, c.expected) << c.label;
    ASSERT_EQ(ScanSource(), 1) << c.label;
    EXPECT_EQ(visitor.m_states, SourceStates()) << c.label;
  }
}

TEST_F(FolderScanTest, RootStateIsAlwaysThreeEvenWhenAMaskNamesNothingThere) {
  Build({{"a.txt", "1"}});
  SetMasks("docs/");
  // A value the scan does not give, so the 4 checked below must have been set by it.
  m_run.m_fldSrc.m_nState = 0;
  const std::string src = m_tmp / "src";
  const CFolderPlace place{.path = src, .name = "src", .root = true};
  ASSERT_EQ(ScanFolder(m_run, m_run.m_fldSrc, place, EScanReport::kQuiet), 1);
  EXPECT_EQ(m_run.m_fldSrc.m_nState, 4);  // what the scan itself finds
  PropagateStates(m_run.m_fldSrc, true);
  EXPECT_EQ(m_run.m_fldSrc.m_nState, 3);
}

// ---- The comparing scan: order, pairing and placeholders ----------------------------

TEST_F(FolderScanTest, ComparingScanVisitsEachFolderBeforeAndAfterItsSubFolders) {
  Build({{"a/1", "1"}, {"a/b/2", "2"}, {"c/3", "3"}});
  Build({}, "dst");
  CRecordingVisitor visitor(m_run, m_tmp / "dst");
  ASSERT_EQ(ScanCompared(visitor), 1);
  // Each enter and leave encloses the folder's own sub-folders: a is left after a/b and before c
  // is entered, and the root is left last.
  EXPECT_EQ(visitor.m_order, (std::vector<std::string>{"enter ", "enter a", "enter a/b", "leave a/b",
                                                       "leave a", "enter c", "leave c", "leave "}));
  // The comparing scan leaves the reports to the copy pass.
  EXPECT_TRUE(m_progress.m_entries.empty());
}

TEST_F(FolderScanTest, ComparingScanPairsSubFoldersAndLeavesDestinationOnlyOnesUnmatched) {
  Build({{"a/1", "1"}, {"b/2", "2"}, {"b/deep/3", "3"}});
  Build({{"a/x", "x"}, {"c/y", "y"}}, "dst");
  CRecordingVisitor visitor(m_run, m_tmp / "dst");
  ASSERT_EQ(ScanCompared(visitor), 1);
  // b exists only in the source and has no counterpart, so b/deep below it has none either. The
  // root's counterpart has an empty relative path, unlike the "-" that means no counterpart at
  // all.
  EXPECT_EQ(visitor.m_pairs, (std::map<std::string, std::string>{
                                 {"", ""}, {"a", "a"}, {"b", "-"}, {"b/deep", "-"}}));
  EXPECT_EQ(visitor.m_dstOnly, (std::vector<std::string>{"c"}));
  const CFolder& src = m_run.m_fldSrc;
  EXPECT_EQ(src.m_subFolders.Lookup("a")->m_bUnmatched, 0);
  // Unmatched on the source side, and no record for b was added to the destination: that needs
  // source deletion.
  EXPECT_EQ(src.m_subFolders.Lookup("b")->m_bUnmatched, 1);
  EXPECT_EQ(m_run.m_fldDst.m_subFolders.Lookup("b"), nullptr);
}

TEST_F(FolderScanTest, SourceDeletionAddsPlaceholdersForSourceOnlyFolders) {
  // Set before the scan, since it decides whether a source-only folder gets a placeholder in the
  // destination records.
  m_item.m_prm.m_bDelSrc = 1;
  Build({{"a/1", "1"}, {"b/2", "2"}, {"b/deep/3", "3"}});
  Build({{"a/x", "x"}}, "dst");
  CRecordingVisitor visitor(m_run, m_tmp / "dst");
  ASSERT_EQ(ScanCompared(visitor), 1);
  // The placeholder for b serves in turn as counterpart of its sub-folders, so b/deep gets one too
  // and the chain does not break off.
  EXPECT_EQ(visitor.m_pairs, (std::map<std::string, std::string>{
                                 {"", ""}, {"a", "a"}, {"b", "b V P"}, {"b/deep", "b/deep V P"}}));
  const CFolder* placeholder = m_run.m_fldDst.m_subFolders.Lookup("b");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->m_bPlaceholder, 1);
  // Counts as matched, or it would be taken for a folder that exists in the destination alone and
  // turn up in m_dstOnly.
  EXPECT_EQ(placeholder->m_bUnmatched, 0);
  EXPECT_EQ(placeholder->m_strPath, m_tmp / "dst/b");
  EXPECT_EQ(placeholder->m_strRel, "b");
  // Never read from disk: the source's files are not there.
  EXPECT_EQ(placeholder->m_subFiles.GetCount(), 0);
  EXPECT_EQ(m_run.m_fldSrc.m_subFolders.Lookup("b")->m_bUnmatched, 0);
  EXPECT_TRUE(visitor.m_dstOnly.empty());
}

TEST_F(FolderScanTest, WithoutACounterpartNoFolderIsPaired) {
  Build({{"a/1", "1"}});
  CRecordingVisitor visitor(m_run, m_tmp / "dst");
  ASSERT_EQ(ScanCompared(visitor, false), 1);
  EXPECT_EQ(visitor.m_pairs, (std::map<std::string, std::string>{{"", "-"}, {"a", "-"}}));
}

TEST_F(FolderScanTest, VisitorAnsweringZeroEndsTheScan) {
  Build({{"a/1", "1"}, {"b/2", "2"}});
  Build({}, "dst");
  CRecordingVisitor visitor(m_run, m_tmp / "dst");
  visitor.m_budget = 2;  // the root, then a answers 0
  EXPECT_EQ(ScanCompared(visitor), 0);
  // After the 0 there is no leave, neither for a nor for the root, and b is not entered: a visitor
  // cannot rely on OnSubFoldersDone following each OnFolder.
  EXPECT_EQ(visitor.m_order, (std::vector<std::string>{"enter ", "enter a"}));
}

TEST(FindOrAddFile, MarksPresentOrAddsWithTheInformation) {
  CFolder other;
  CFileInfo info;
  info.m_nSize = 42;
  other.AddFile("b", {});
  // Set so that the next call can be seen to clear it.
  other.m_subFiles.GetAt(0).m_bGone = 1;

  EXPECT_EQ(FindOrAddFile(other, "b", info), 0);
  EXPECT_EQ(other.m_subFiles.GetAt(0).m_bGone, 0);
  EXPECT_EQ(other.m_subFiles.GetAt(0).m_info.m_nSize, 0u);  // present: information stays

  // The result is the index in sorted order. B (0x42) goes in front of b (0x62), which moves to 1,
  // so c lands at 2.
  EXPECT_EQ(FindOrAddFile(other, "B", info), 0);  // exact names, and "B" < "b"
  EXPECT_EQ(other.m_subFiles.GetAt(0).m_info.m_nSize, 42u);
  EXPECT_EQ(FindOrAddFile(other, "c", info), 2);
  EXPECT_EQ(other.m_subFiles.GetAt(2).m_bGone, 0);
  EXPECT_EQ(other.m_subFiles.GetCount(), 3);
}

// A source folder record named name as its parent's listing leaves it: its name and
// information set, not read itself yet.
CFolder SourceFolder(const char* name, uint32_t size) {
  CFolder parent;
  CFileInfo info;
  info.m_nSize = size;
  // Returned by value, so the record is a copy that outlives the local parent.
  return parent.m_subFolders.GetAt(parent.AddFolder(name, info));
}

TEST(FindOrAddFolder, PairsFoundOrPlaceholderAndUnmatchesTheRest) {
  CFolder other;
  other.SetNames("/d", "r", "d");
  other.AddFolder("x", {});
  // x starts out as a placeholder here, and as having one on the source side below, so that both
  // marks can be seen to go once the real folder is found.
  other.m_subFolders.GetAt(0).m_bPlaceholder = 1;

  // Present: placeholder marks cleared, both matched.
  CFolder x = SourceFolder("x", 7);
  x.m_bPeerPlaceholder = 1;
  EXPECT_EQ(FindOrAddFolder(other, x, "r/x", EIfAbsent::kAddPlaceholder), 0);
  EXPECT_EQ(other.m_subFolders.GetAt(0).m_bPlaceholder, 0);
  EXPECT_EQ(other.m_subFolders.GetAt(0).m_bUnmatched, 0);
  EXPECT_EQ(x.m_bPeerPlaceholder, 0);
  EXPECT_EQ(x.m_bUnmatched, 0);

  // Absent, left unmatched: nothing added.
  CFolder y = SourceFolder("y", 7);
  // -1 is no index: the caller must not use it to fetch a record.
  EXPECT_EQ(FindOrAddFolder(other, y, "r/y", EIfAbsent::kLeaveUnmatched), -1);
  EXPECT_EQ(y.m_bUnmatched, 1);
  EXPECT_EQ(other.m_subFolders.GetCount(), 1);

  // Absent, with a placeholder: named below other, with self's name and information.
  EXPECT_EQ(FindOrAddFolder(other, y, "r/y", EIfAbsent::kAddPlaceholder), 1);
  const CFolder& added = other.m_subFolders.GetAt(1);
  EXPECT_EQ(added.m_strName, "y");
  EXPECT_EQ(added.m_strPath, "/d/y");
  EXPECT_EQ(added.m_strRel, "r/y");
  EXPECT_EQ(added.m_info.m_nSize, 7u);
  EXPECT_EQ(added.m_bPlaceholder, 1);
  EXPECT_EQ(added.m_bUnmatched, 0);
  EXPECT_EQ(y.m_bPeerPlaceholder, 1);
  EXPECT_EQ(y.m_bUnmatched, 0);

  // Exact names: "X" is not "x".
  CFolder upper = SourceFolder("X", 0);
  EXPECT_EQ(FindOrAddFolder(other, upper, "r/X", EIfAbsent::kLeaveUnmatched), -1);
  // X (0x58) sorts before x (0x78), hence index 0; the table then holds X, x and y.
  EXPECT_EQ(FindOrAddFolder(other, upper, "r/X", EIfAbsent::kAddPlaceholder), 0);
  EXPECT_EQ(other.m_subFolders.GetCount(), 3);
}

// ---- What a listing reads -----------------------------------------------------------

TEST_F(FolderScanTest, ReadingScanReportsStatusFoldersAndEveryAdmittedName) {
  Build({{"a.txt", "1"}, {"sub/b.txt", "2"}, {"skip.tmp", "3"}});
  SetMasks("", "", "*.tmp");
  ASSERT_EQ(ScanSource(), 1);
  std::vector<std::string> seen;
  for (const auto& e : m_progress.m_entries) seen.push_back(e.status + "|" + e.folder + "|" + e.file);
  // A directory is listed in no fixed order, so only entries 2 and 3, the root's names a.txt and
  // sub, are sorted. The status and folder entries around them must stay where they are: for each
  // folder they come before its names.
  std::sort(seen.begin() + 2, seen.begin() + 4);  // the root's two entries in listing order
  EXPECT_EQ(seen, (std::vector<std::string>{"【 ファイル情報読み込み中 】||", "|./|", "||a.txt", "||sub",
                                            "【 ファイル情報読み込み中 】||", "|sub|", "||b.txt"}));
}

// The scanned records as tree rows, a file's contents standing in for its size.
void FolderRows(const CFolder& folder, const std::string& rel, std::vector<CTreeRow>& rows) {
  for (int i = 0; i < folder.m_subFiles.GetCount(); ++i) {
    const COneFile& f = folder.m_subFiles.GetAt(i);
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    // The nanoseconds are dropped, as a row keeps whole seconds.
    UnixFromFileTime(f.m_info.m_ftWrite, seconds, nanoseconds);
    // m_nMode holds the permission bits without the type, while a row's mode has both, so the type
    // is put back from the link mark.
    const uint32_t type = f.m_info.m_bLink ? S_IFLNK : S_IFREG;
    rows.push_back({rel + f.m_strName, std::to_string(f.m_info.m_nSize), seconds, type | f.m_info.m_nMode});
  }
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    const CFolder& sub = folder.m_subFolders.GetAt(i);
    // Folders get time 0, the value the disk reader's rows also carry for them.
    rows.push_back({rel + sub.m_strName + "/", "", 0, S_IFDIR | sub.m_info.m_nMode});
    FolderRows(sub, rel + sub.m_strName + "/", rows);
  }
}

TEST_F(FolderScanTest, ScanReadsWhatAnIndependentReaderSees) {
  const std::vector<CTreeRow> rows = {
      {"a.txt", "hello", 1000000000, 0640},
      {"ro/", "", 0, 0555},
      {"ro/b", "", 1100000000, 0400},
      {"ro/deep/.c", std::string(3000, 'x'), 1200000000, 0600},
      {"ro/deep/link", "../b", 1300000000, S_IFLNK},
      {"empty/", "", 0, 0700},
  };
  Build(rows);
  std::vector<CTreeRow> onDisk = test::ReadTree(m_tmp / "src");
  // First makes sure that the tree on disk is the one asked for, so that a difference further down
  // is the scan's and not the builder's.
  EXPECT_EQ(test::DiffRows(rows, onDisk), "");
  for (CTreeRow& row : onDisk) {
    // A scanned record has a size but no contents, so the disk rows are cut down to match: hello
    // becomes 5, and the link, whose contents are its target ../b, becomes 4. Checking for an
    // empty path first keeps back() defined.
    if (!row.path.empty() && row.path.back() != '/') row.contents = std::to_string(row.contents.size());
  }
  ASSERT_EQ(ScanSource(), 1);
  std::vector<CTreeRow> scanned;
  FolderRows(m_run.m_fldSrc, "", scanned);
  EXPECT_EQ(test::DiffRows(onDisk, scanned), "");

  // And the comparison does see a difference.
  test::WriteFileBytes(m_tmp / "src/a.txt", "changed");
  ::chmod((m_tmp / "src/empty").c_str(), 0755);
  // Guards against a comparison that can only succeed; without it, an empty result above would
  // mean little.
  EXPECT_EQ(test::DiffRows(rows, test::ReadTree(m_tmp / "src"), false),
            "contents differ: a.txt\n"
            "mode differs: empty/ (mode 40700, mtime 0) / empty/ (mode 40755, mtime 0)\n");
}

TEST_F(FolderScanTest, FileInformationIsReadFromTheEntry) {
  test::CScopedEnv tz("TZ", "Asia/Tokyo");
  Build({{"ro.txt", "12345", 1083805323, 0444}, {".hidden", "", 0, 0600}, {"rw/", "", 0, 0755}});
  ASSERT_EQ(ScanSource(), 1);
  const COneFile* ro = m_run.m_fldSrc.m_subFiles.Lookup("ro.txt");
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(ro->m_info.m_nSize, 5u);
  // The bits can be told apart over the three entries: 0x01 is common to them, 0x02 comes with
  // mode 0444, and 0x04 comes with the name that starts with a dot.
  EXPECT_EQ(ro->m_info.m_nAttr, 0x03);
  EXPECT_EQ(ro->m_info.m_nMode, 0444u);
  EXPECT_EQ(ro->m_info.m_ftWrite, FileTimeFromUnix(1083805323, 0));
  EXPECT_EQ(ro->m_info.WriteDateTime().DisplayText(), "2004/05/06 10:02:03");
  EXPECT_EQ(m_run.m_fldSrc.m_subFiles.Lookup(".hidden")->m_info.m_nAttr, 0x05);
  EXPECT_EQ(m_run.m_fldSrc.m_subFolders.Lookup("rw")->m_info.m_nAttr, 0x01);
}

TEST_F(FolderScanTest, SizesAreSixtyFourBit) {
  Build({});
  const std::string big = m_tmp / "src/big";
  const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Cut to 32 bits this would read as 1 GiB + 3, so a narrow size field anywhere on the way fails
  // the last check.
  const off_t size = (off_t{5} << 30) + 3;  // sparse: nothing is written
  const int rc = ::ftruncate(fd, size);
  ::close(fd);
  // Checked after the close, because GTEST_SKIP returns from the test and would leave the file
  // open.
  if (rc != 0) GTEST_SKIP() << "the file system has no sparse files this large";
  ASSERT_EQ(ScanSource(), 1);
  EXPECT_EQ(m_run.m_fldSrc.m_subFiles.Lookup("big")->m_info.m_nSize, static_cast<uint64_t>(size));
}

TEST_F(FolderScanTest, LinksAreFileEntriesAndFifosAreLeftOut) {
  // A link is recorded as an entry of its own and not followed: to-folder shows no contents,
  // dangling is listed without a target, and following outside would walk the whole file system.
  Build({{"a.txt", "1"},
         {"sub/b.txt", "2"},
         {"to-file", "a.txt", 0, S_IFLNK},
         {"to-folder", "sub", 0, S_IFLNK},
         {"dangling", "nowhere", 0, S_IFLNK},
         {"outside", "/", 0, S_IFLNK}});
  ASSERT_EQ(ScanSource(), 1);
  const CFolder& src = m_run.m_fldSrc;
  EXPECT_EQ(Lines(src), (std::vector<std::string>{"a.txt", "dangling", "outside", "to-file", "to-folder",
                                                  "sub/", "sub/b.txt"}));
  EXPECT_EQ(src.m_subFiles.Lookup("to-folder")->m_info.m_bLink, 1);
  // 5 is the length of the target text a.txt; the file it points to holds a single byte.
  EXPECT_EQ(src.m_subFiles.Lookup("to-file")->m_info.m_nSize, 5u);  // the link's own size
  EXPECT_EQ(src.m_subFiles.Lookup("a.txt")->m_info.m_bLink, 0);

  // A FIFO is not ours: it is not read and the folder cannot go as a whole.
  Build({{"sub/pipe", "", 0, S_IFIFO}});
  ASSERT_EQ(ScanSource(), 1);
  EXPECT_EQ(m_run.m_fldSrc.m_bComplete, 1);
  const CFolder* sub = m_run.m_fldSrc.m_subFolders.Lookup("sub");
  EXPECT_EQ(sub->m_bComplete, 0);
  EXPECT_EQ(sub->m_subFiles.GetCount(), 1);
  // Leaving an entry out on purpose is not a failure to read.
  EXPECT_EQ(sub->m_bUnreadable, 0);
}

TEST_F(FolderScanTest, SpecialFilesTheRulesWouldTakeAreLoggedAndCountedAsSkipped) {
  Build({{"a.txt", "1"}, {"pipe", "", 0, S_IFIFO}, {"sub/pipe.tmp", "", 0, S_IFIFO}, {"sub/b.txt", "2"}});
  test::MakeSocket(m_tmp / "src/sub/sock");
  // Creating a device node needs privileges, so it may fail; the expected log lines and the count
  // follow whether it worked.
  const bool device = ::mknod((m_tmp / "src/null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  SetMasks("", "", "*.tmp");  // an ignored entry is none of the run's business
  const std::string log = m_tmp / "log.txt";
  ASSERT_TRUE(m_run.m_log.Open(log, true, false, m_clock));
  ASSERT_EQ(ScanSource(), 1);
  // Closed before the file is read back, so that the lines are complete on disk.
  m_run.m_log.Close();

  // One line each, with the full path (in listing order, so compared sorted).
  std::vector<std::string> lines;
  const std::string text = test::ReadFileBytes(log);
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected = {"※ 特殊ファイルのため対象外:" + m_tmp / "src/pipe",
                                       "※ 特殊ファイルのため対象外:" + m_tmp / "src/sub/sock"};
  if (device) expected.push_back("※ 特殊ファイルのため対象外:" + m_tmp / "src/null");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  // pipe and sock make 2, the device a third. sub/pipe.tmp is neither logged nor counted, as the
  // ignore mask takes it out first.
  EXPECT_EQ(m_run.m_count, (CCopyCount{.m_nSkipped = device ? 3 : 2}));
  EXPECT_EQ(Lines(m_run.m_fldSrc), (std::vector<std::string>{"!", "a.txt", "sub/!", "sub/b.txt"}));
}

TEST_F(FolderScanTest, NamesAreTakenByteForByte) {
  const std::string longName(255, 'n');
  // Quotes, a line break, bytes that are not UTF-8, names differing in case, and 255 bytes, the
  // usual Linux limit for one name. The trailing slash makes the last one a folder, so it must
  // stay last: the expected file list drops it by position.
  const std::vector<std::string> names = {
      "with blank", "\"quoted\"", "a<b", "#1", "line\nbreak", "bad\xff\xfe", "a.TXT", "A.txt", longName,
      "予定表", "sp ace/"};
  std::vector<CTreeRow> rows;
  for (const std::string& n : names) rows.push_back({n, n});
  Build(rows);
  ASSERT_EQ(ScanSource(), 1);
  std::vector<std::string> files;
  for (int i = 0; i < m_run.m_fldSrc.m_subFiles.GetCount(); ++i) {
    files.push_back(m_run.m_fldSrc.m_subFiles.GetAt(i).m_strName);
  }
  std::vector<std::string> expected(names.begin(), names.end() - 1);
  // std::string compares bytes as unsigned, so A.txt comes before a.TXT and 予定表 after the ASCII
  // names.
  std::sort(expected.begin(), expected.end());  // byte order, the order of the key table
  EXPECT_EQ(files, expected);
  ASSERT_EQ(m_run.m_fldSrc.m_subFolders.GetCount(), 1);
  EXPECT_EQ(m_run.m_fldSrc.m_subFolders.GetAt(0).m_strPath, m_tmp / "src/sp ace");
}

TEST_F(FolderScanTest, MissingFolderReadsEmptyAtOnceWithoutTheUnreadableMark) {
  CFolder rec;
  const std::string nothing = m_tmp / "nothing";
  // A folder that is not there counts as a good result: it returns 1 and the record is empty and
  // complete. The clock shows no waiting, while a folder that exists but cannot be listed is
  // retried.
  ASSERT_EQ(ScanFolder(m_run, rec, {.path = nothing, .rel = "x", .name = "nothing"}, EScanReport::kQuiet), 1);
  EXPECT_EQ(rec.m_subFiles.GetCount() + rec.m_subFolders.GetCount(), 0);
  EXPECT_EQ(rec.m_bUnreadable, 0);
  EXPECT_EQ(rec.m_bComplete, 1);
  EXPECT_EQ(m_clock.Slept(), 0u);
  EXPECT_EQ(rec.m_strPath, m_tmp / "nothing");
}

// Permissions do not stop root, so these run as an unprivileged user.
TEST_F(FolderScanTest, FolderThatCannotBeListedReadsEmptyAndIsMarkedUnreadable) {
  test::RunUnprivileged(m_tmp, [this](const std::string& work) {
    // Two ways to fail. Mode 0300 lets a user enter locked but not list it; mode 0600 lets noexec
    // be listed while its entries cannot be examined. Either way the scan goes on and still
    // returns 1, and the mark on the record is what tells such a folder from an empty one.
    test::BuildTree(work, {{"a.txt", "1"}, {"locked/b.txt", "2"}, {"noexec/c.txt", "3"},
                           {"locked/", "", 0, 0300}, {"noexec/", "", 0, 0600}});
    ASSERT_EQ(ScanTree(m_run, m_run.m_fldSrc, {.path = work, .name = "own"}), 1);
    const CFolder& src = m_run.m_fldSrc;
    // The parent stays complete and readable although two of its sub-folders failed.
    EXPECT_EQ(src.m_bUnreadable, 0);
    EXPECT_EQ(src.m_bComplete, 1);

    // Not listable: tried for the whole listing time through the clock, then empty.
    const CFolder* locked = src.m_subFolders.Lookup("locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->m_bUnreadable, 1);
    EXPECT_EQ(locked->m_bComplete, 0);
    EXPECT_EQ(locked->m_subFiles.GetCount(), 0);
    // The waiting goes through the fake clock, so the full retry time is counted without the test
    // lasting that long.
    EXPECT_GE(m_clock.Slept(), kListTotalMs);

    // Listed, but its entries cannot be examined: the listing breaks off.
    const CFolder* noexec = src.m_subFolders.Lookup("noexec");
    ASSERT_NE(noexec, nullptr);
    EXPECT_EQ(noexec->m_bUnreadable, 1);
    EXPECT_EQ(noexec->m_bComplete, 0);
    EXPECT_EQ(noexec->m_subFiles.GetCount(), 0);
  });
}

TEST_F(FolderScanTest, RescanForgetsTheUnreadableMark) {
  test::RunUnprivileged(m_tmp, [this](const std::string& work) {
    test::BuildTree(work, {{"locked/b.txt", "2"}, {"locked/", "", 0, 0300}});
    CFolder rec;
    const std::string locked = work + "/locked";
    const CFolderPlace place{.path = locked, .rel = "locked", .name = "locked"};
    ScanFolder(m_run, rec, place, EScanReport::kQuiet);
    EXPECT_EQ(rec.m_bUnreadable, 1);
    ::chmod(locked.c_str(), 0755);
    // Same record, now with read permission: the scan must reset the marks itself, since a
    // leftover unreadable mark would still deny a folder that has been read in full.
    ScanFolder(m_run, rec, place, EScanReport::kQuiet);
    EXPECT_EQ(rec.m_bUnreadable, 0);
    EXPECT_EQ(rec.m_bComplete, 1);
    EXPECT_EQ(rec.m_subFiles.GetCount(), 1);
  });
}

TEST_F(FolderScanTest, StopRequestEndsTheScanAndKeepsWhatWasRead) {
  std::vector<CTreeRow> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({"f" + std::to_string(i), "x"});
  rows.push_back({"sub/g", "y"});
  Build(rows);
  // The flag goes to 0 while the fifth entry is reported.
  m_progress.m_onReport = [this](int n) {
    // Each folder begins with two reports, the status and the folder name, so the fifth entry is
    // report number 7.
    if (n == 2 + 5) m_flag = 0;
  };
  EXPECT_EQ(ScanSource(), 0);
  const CFolder& src = m_run.m_fldSrc;
  // The entry being reported when the flag drops is still kept, so five of the 21 are there.
  EXPECT_EQ(src.m_subFiles.GetCount() + src.m_subFolders.GetCount(), 5);
  // sub may or may not be among the five, depending on listing order. If it is, its path is still
  // empty, since the parent's listing fills in only name and information.
  for (int i = 0; i < src.m_subFolders.GetCount(); ++i) {
    EXPECT_EQ(src.m_subFolders.GetAt(i).m_strPath, "");  // never scanned
  }
}

TEST_F(FolderScanTest, StopRequestBetweenFoldersEndsTheComparingScan) {
  Build({{"a/1", "1"}, {"b/2", "2"}});
  Build({}, "dst");
  CRecordingVisitor visitor(m_run, m_tmp / "dst");
  // Passes the calls on to the recording visitor and only adds the stop. The inner answer is still
  // 1, so the end of the scan must come from the flag and not from the visitor.
  struct CStopAfterA final : IFolderVisitor {
    CRecordingVisitor& inner;
    CRunFlag& flag;
    CStopAfterA(CRecordingVisitor& i, CRunFlag& f) : inner(i), flag(f) {}
    int OnFolder(CFolder& s, CFolder* c, bool r) override { return inner.OnFolder(s, c, r); }
    int OnSubFoldersDone(CFolder& s, CFolder* c, bool r) override {
      if (s.m_strRel == "a") flag = 0;  // the user stops while a is being finished
      return inner.OnSubFoldersDone(s, c, r);
    }
  } stopper(visitor, m_flag);
  // Repeats what ScanCompared does, because that helper takes only a CRecordingVisitor.
  m_run.m_fldDst.SetNames(m_tmp / "dst", "", "dst");
  EXPECT_EQ(ScanTree(m_run, m_run.m_fldSrc,
                     {.path = m_tmp / "src", .name = "src", .counterpart = &m_run.m_fldDst, .visitor = &stopper}),
            0);
  // a is still left in the normal way; after that neither b is entered nor the root left.
  EXPECT_EQ(visitor.m_order, (std::vector<std::string>{"enter ", "enter a", "leave a"}));
}

}  // namespace
}  // namespace ostrivane
