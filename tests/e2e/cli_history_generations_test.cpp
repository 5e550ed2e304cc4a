// Ten mirrored runs of ostrivane-cli that keep generations, with maxima small enough
// that the oldest generations are merged, in a plain store and inside the archive
// alike. After every run the store holds exactly the generations a model of the store
// expects (the DIFF folders, each with its FILE tree and DELETE.DAT, and what those
// hold), and every stored generation restores to the source as it was after the run it
// stands for. The runs delete files and folders and make them again, which is where
// merging can lose what a later run made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "platform/file_ops.h"
#include "support/cli_workspace.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CCliWorkspace;
using test::CProgramResult;
using test::CTreeRow;
using test::DiffRows;
using test::ReadFileBytes;
using test::ReadTree;

constexpr std::time_t kFirstTime = 1100000000;

using CRows = std::map<std::string, CTreeRow>;  // by path; folders end in "/"

CRows ByPath(const std::vector<CTreeRow>& rows) {
  CRows byPath;
  for (const CTreeRow& row : rows) byPath[row.path] = row;
  return byPath;
}

std::vector<CTreeRow> AsRows(const CRows& rows) {
  std::vector<CTreeRow> list;
  for (const auto& [path, row] : rows) list.push_back(row);
  return list;
}

bool IsFolderRow(const std::string& path) { return !path.empty() && path.back() == '/'; }

// One generation as the model sees it: the files and folders its FILE tree holds, the
// entries it deletes, and the run whose state it rebuilds to.
struct CModelGeneration {
  CRows files;
  std::set<std::string> deleted;
  size_t run = 0;
};

// What one run changes from the state before to the state after: every file that is new
// or differs, every folder that is new (the copy makes it), and every entry that went
// away (a vanished folder and each entry it held, as the mirror deletes them one by one).
CModelGeneration RunChanges(const CRows& before, const CRows& after, size_t run) {
  CModelGeneration gen;
  gen.run = run;
  for (const auto& [path, row] : after) {
    const auto old = before.find(path);
    if (old == before.end() || (!IsFolderRow(path) && !(old->second == row))) gen.files[path] = row;
  }
  for (const auto& [path, row] : before) {
    if (after.count(path) != 0) continue;
    gen.deleted.insert(IsFolderRow(path) ? path.substr(0, path.size() - 1) : path);
  }
  return gen;
}

// Newer folded into older: what newer deletes leaves older's files and joins its list
// (not the oldest's, which is applied to nothing), then newer's files are laid over.
void Merge(CModelGeneration& older, const CModelGeneration& newer, bool olderIsBase) {
  for (const std::string& gone : newer.deleted) {
    std::erase_if(older.files, [&](const auto& entry) {
      return entry.first == gone || entry.first.rfind(gone + "/", 0) == 0;
    });
    if (!olderIsBase) older.deleted.insert(gone);
  }
  for (const auto& [path, row] : newer.files) older.files[path] = row;
  older.run = newer.run;
}

// The store as rows: each generation's FILE tree, and its DELETE.DAT, whose contents
// are compared apart (they hold the run's time).
std::vector<CTreeRow> StoreRows(const std::vector<CModelGeneration>& gens) {
  std::vector<CTreeRow> rows;
  for (size_t g = 0; g < gens.size(); ++g) {
    const std::string folder = StrPrintf("DIFF%03zu/", g);
    rows.push_back({folder + "FILE/"});
    rows.push_back({folder + "DELETE.DAT"});
    for (const auto& [path, row] : gens[g].files) {
      CTreeRow inStore = row;
      inStore.path = folder + "FILE/" + path;
      rows.push_back(inStore);
    }
  }
  return rows;
}

// The DelFile entries of a DELETE.DAT.
std::set<std::string> DeletedEntries(const std::string& index) {
  std::set<std::string> entries;
  size_t at = 0;
  while (at < index.size()) {
    size_t end = index.find('\n', at);
    if (end == std::string::npos) end = index.size();
    std::string line = index.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("DelFile", 0) == 0 && line.find('=') != std::string::npos) {
      entries.insert(line.substr(line.find('=') + 1));
    }
    at = end + 1;
  }
  return entries;
}

// One run's change of the source: rows to build, paths to delete.
struct CStep {
  std::vector<CTreeRow> build;
  std::vector<std::string> remove;
};

class CliHistoryGenerationsTest : public ::testing::Test, public CCliWorkspace {
 protected:
  void Apply(const CStep& step, std::time_t when) const {
    for (const std::string& path : step.remove) ASSERT_TRUE(RemoveTreeSilently(m_src + "/" + path)) << path;
    std::vector<CTreeRow> rows = step.build;
    for (CTreeRow& row : rows) {
      if (!IsFolderRow(row.path)) row.mtime = when;
    }
    test::BuildTree(m_src, rows);
  }

  // The store as the run left it: the destination itself, or the archive unpacked with
  // the program's own archiver into a fresh folder.
  std::string StoreFolder(bool packed) {
    if (!packed) return m_dst;
    const std::string into = m_dir / StrPrintf("unpacked%d", m_nUnpacked++);
    const CProgramResult result =
        test::RunProgram(ParentPath(test::CliProgramPath()) + "/osvlha", {"x", m_dst + "/pac.LZH", into + "/"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return into;
  }

  void ExpectStore(const std::string& store, const std::vector<CModelGeneration>& gens) const {
    std::vector<CTreeRow> actual = ReadTree(store);
    for (CTreeRow& row : actual) {
      if (LastComponent(row.path) != "DELETE.DAT") continue;
      const std::string generation = row.path.substr(0, row.path.find('/'));
      const size_t g = std::stoul(generation.substr(4));
      if (g < gens.size()) {
        EXPECT_EQ(DeletedEntries(row.contents), gens[g].deleted) << generation;
      }
      row = {row.path};
    }
    EXPECT_EQ(DiffRows(actual, StoreRows(gens)), "");
  }

  void ExpectRestores(const std::vector<CModelGeneration>& gens, const std::vector<CRows>& states) const {
    for (size_t g = 0; g < gens.size(); ++g) {
      SCOPED_TRACE(StrPrintf("generation %zu (run %zu)", g, gens[g].run + 1));
      test::CTempDir into;
      const CProgramResult restored = Cli({"restore", m_doc, "1", std::to_string(g), into.Path()});
      ASSERT_EQ(restored.status, 0) << restored.err;
      EXPECT_EQ(DiffRows(ReadTree(into.Path()), AsRows(states[gens[g].run])), "");
    }
  }

  int m_nUnpacked = 0;
};

TEST_F(CliHistoryGenerationsTest, TenRunsKeepExactlyTheModelsGenerationsAndEachRestoresItsRun) {
  const std::vector<CStep> steps = {
      {{{"a.txt", "a1"}, {"sub/b.txt", "b1"}, {"sub/deep/c.txt", "c1"}, {"empty/"}}, {}},
      {{{"a.txt", "a2"}, {"d.txt", "d2"}}, {}},
      {{}, {"sub/b.txt"}},
      {{{"sub/b.txt", "b4"}}, {"d.txt"}},            // made again after its deletion
      {{{"a.txt", "a5"}}, {"sub/deep"}},             // a folder with a file goes
      {{{"sub/deep/c.txt", "c6"}, {"e.txt", "e6"}}, {}},  // and comes back
      {{{"sub/b.txt", "b7"}}, {"empty"}},
      {{{"d.txt", "d8"}}, {"e.txt"}},
      {{}, {"a.txt"}},
      {{{"a.txt", "a10"}, {"new/f.txt", "f10"}}, {}},
  };
  const struct {
    const char* name;
    bool packed;
    int maximum;
  } cases[] = {
      {"plain store, maximum 3", false, 3},
      {"in the archive, maximum 3", true, 3},
      {"plain store, maximum 1", false, 1},
      {"in the archive, maximum 2", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RemoveTreeSilently(m_src) && RemoveTreeSilently(m_dst));
    ASSERT_EQ(::mkdir(m_src.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(m_dst.c_str(), 0755), 0);
    // The work folders inside the test's folder, not the machine's temporary folder.
    const std::string work = m_dir / "work";
    std::vector<std::string> fields = {"m_bDiff=1",         "m_bDelDst=1", "m_nDiffCount=" + std::to_string(c.maximum),
                                       "m_nDiffWorkKind=3", "m_strDiffWorkDir=" + work,
                                       "m_nPackWorkKind=3", "m_strPackWorkDir=" + work};
    if (c.packed) fields.insert(fields.end(), {"m_bPack=1", "m_strPacName=pac", "m_bAskPacName=0"});
    MakeDocument(m_src, m_dst, fields);

    std::vector<CRows> states;
    std::vector<CModelGeneration> gens;
    for (size_t run = 0; run < steps.size(); ++run) {
      SCOPED_TRACE(StrPrintf("run %zu", run + 1));
      Apply(steps[run], kFirstTime + static_cast<std::time_t>(run) * 1000);
      const CRows before = states.empty() ? CRows() : states.back();
      states.push_back(ByPath(ReadTree(m_src)));
      const CProgramResult result = CCliWorkspace::Run({"--yes", "--quiet"});
      ASSERT_EQ(result.status, 0) << result.out << result.err;

      gens.push_back(RunChanges(before, states.back(), run));
      while (static_cast<int>(gens.size()) > c.maximum) {
        Merge(gens[0], gens[1], true);
        gens.erase(gens.begin() + 1);
      }
      if (c.packed) {
        EXPECT_EQ(DiffRows(ReadTree(m_dst), {{"pac.LZH", ReadFileBytes(m_dst + "/pac.LZH")}}), "");
      }
      ExpectStore(StoreFolder(c.packed), gens);
      ExpectRestores(gens, states);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace ostrivane
