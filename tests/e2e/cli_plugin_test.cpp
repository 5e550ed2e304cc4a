// ostrivane-cli with plug-ins installed beside it (a copy of the program in a fresh
// folder, with the test plug-ins it should find): the calls a run makes, in order, in
// both pass forms; the silent stop on a plug-in's 0; the saved blocks through the real
// plug-in; plugins, --plugin, and what an unusable plug-in file does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/lexical_path.h"
#include "plugin/test_plugins.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane {
namespace {

using test::CProgramResult;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Cuts the text at every separator and keeps empty parts, so "a||b" gives "a", "" and "b", and an
// empty text gives one empty part. The last part is added after the loop, which is why the result
// always has at least one element and callers may take back() without a check.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Runs a private copy of the program, so each test decides which plug-ins lie beside it. Three
// source and destination pairs are ready before a test begins. MakeList writes them into one
// document, and RunCalls runs that document and reduces the record file to short call names.
class CliPluginTest : public ::testing::Test {
 protected:
  CliPluginTest() {
    for (const std::string& folder : {m_program, m_home}) ::mkdir(folder.c_str(), 0755);
    // Only the bytes are copied here, so the mode has to be set afterwards for the copy to be
    // executable.
    WriteFileBytes(m_cli, ReadFileBytes(test::CliProgramPath()));
    ::chmod(m_cli.c_str(), 0755);
    for (int i = 1; i <= 3; ++i) {
      ::mkdir(Src(i).c_str(), 0755);
      ::mkdir(Dst(i).c_str(), 0755);
    }
    test::BuildTree(Src(1), {{"a.txt", "alpha", 1000000000}});
    // Item 2 alone has two files, one of them in a subfolder. Tests that tick only this item
    // therefore see repeated copy calls and a nested path.
    test::BuildTree(Src(2), {{"b.txt", "bravo", 1000000000}, {"sub/c.txt", "charlie", 1000000000}});
    test::BuildTree(Src(3), {{"d.txt", "delta", 1000000000}});
  }

  std::string Src(int i) const { return m_dir / ("src" + std::to_string(i)); }
  std::string Dst(int i) const { return m_dir / ("dst" + std::to_string(i)); }

  // The caller's variables come by value and the fixture's own are set over them, so a test can
  // add a variable such as OSV_TEST_REFUSE but cannot redirect the home folder or the record file.
  CProgramResult Cli(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) const {
    env["OSTRIVANE_HOME"] = m_home;
    env["OSV_TEST_RECORD"] = m_record;
    env["OSTRIVANE_PLUGIN_DIR"] = "";  // the plug-ins placed beside this copy of the program
    return test::RunProgram(m_cli, args, env);
  }
  // For set-up commands that have to succeed. A failed ASSERT returns from this helper only: the
  // test is marked as failed but carries on with its next statement.
  void Ok(const std::vector<std::string>& args) const {
    const CProgramResult result = Cli(args);
    ASSERT_EQ(result.status, 0) << result.err;
  }

  // Three items; the plug-in is ticked on the items numbered in ticked.
  void MakeList(const std::string& plugin, const std::vector<int>& ticked) const {
    // A test may call this more than once for the same m_doc, so the document left by the previous
    // round is replaced and the numbering starts again at item 1.
    Ok({"new", m_doc, "--force"});
    for (int i = 1; i <= 3; ++i) {
      std::vector<std::string> add = {"add", m_doc, "--src", Src(i), "--dst", Dst(i)};
      for (int t : ticked) {
        // The option is added once for each match, so an item missing from ticked is added with no
        // plug-in option.
        if (t == i) add.insert(add.end(), {"--plugin", plugin});
      }
      Ok(add);
    }
  }

  // The recorded calls of a run, each as its name, the item it is for and, for a copy,
  // the file's name.
  std::vector<std::string> RunCalls(const std::vector<std::string>& options,
                                    const std::map<std::string, std::string>& env, int status) {
    ::unlink(m_record.c_str());
    // The destinations are emptied so that every run has all files to copy again; otherwise a
    // second run would find them up to date and make no copy calls. The asterisk stands outside
    // the quotes because the shell must expand it.
    for (int i = 1; i <= 3; ++i) std::system(("rm -rf '" + Dst(i) + "'/*").c_str());
    std::vector<std::string> args = {"run", m_doc, "--yes"};
    args.insert(args.end(), options.begin(), options.end());
    const CProgramResult run = Cli(args, env);
    // This is an EXPECT, so the calls are still collected and returned after an unexpected status,
    // and the caller's comparison shows how far the run came.
    EXPECT_EQ(run.status, status) << run.err;
    // Kept in a member because the return value holds only the calls; tests read the messages of
    // the latest run from here.
    m_lastErr = run.err;
    std::vector<std::string> calls;
    std::ifstream in(m_record);
    for (std::string line; std::getline(in, line);) {
      // A record line is the plug-in's name, the call and its details, as in "recorder OnStart 2/3
      // test=0 ...", which becomes "OnStart 2/3".
      const std::vector<std::string> words = Split(line, ' ');
      // These two calls belong to loading the plug-in, not to an item, so the expected lists leave
      // them out.
      if (words.size() < 2 || words[1] == "SetChangeStrFunc" || words[1] == "Version") continue;
      // The calls for the whole-list archive carry no item number, so the name stands alone.
      if (words[1].compare(0, 8, "OnAllPac") == 0) {
        calls.push_back(words[1]);
      } else if (words[1] == "OnCopy") {
        // The file's name is the last field between bars. Splitting at bars rather than blanks
        // keeps it whole even if a path contains a blank.
        calls.push_back("OnCopy " + Split(line, '|').back());
      } else {
        calls.push_back(words[1] + " " + (words.size() > 2 ? words[2] : ""));
      }
    }
    return calls;
  }

  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order of their declaration.
  test::CTempDir m_dir;
  const std::string m_program = m_dir / "program";
  const std::string m_cli = m_program + "/ostrivane-cli";
  const std::string m_home = m_dir / "home";
  const std::string m_doc = m_dir / "list.qvn";
  const std::string m_record = m_dir / "calls.txt";
  std::string m_lastErr;
};

// The calls one ticked item gets in a pass form.
std::vector<std::string> ItemCalls(int item, bool singlePass, const std::vector<std::string>& files) {
  // The total is fixed at 3 because MakeList always writes three items, whether ticked or not.
  const std::string n = std::to_string(item) + "/3";
  // The order of the first two calls depends on the pass form. With a separate counting pass,
  // OnStandby belongs to that pass and precedes OnStart; in a single pass OnStart comes first.
  std::vector<std::string> calls = singlePass ? std::vector<std::string>{"OnStart " + n, "OnStandby " + n}
                                              : std::vector<std::string>{"OnStandby " + n, "OnStart " + n};
  for (const std::string& file : files) calls.push_back("OnCopy " + file);
  // OnEnd is not added here: it comes after the last item of the run, not after each item, so the
  // tests append it themselves.
  calls.push_back("OnFinish " + n);
  return calls;
}

TEST_F(CliPluginTest, ARunCallsTheTickedPluginsInOrderInBothPassForms) {
  test::PlaceTestPlugins(m_program, {"recorder", "minimal"});
  struct Case {
    const char* what;
    std::vector<int> ticked;
  };
  for (const Case& c : {Case{"every item", {1, 2, 3}}, Case{"only item 2", {2}}}) {
    MakeList("recorder", c.ticked);
    for (const bool singlePass : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (singlePass ? ", single pass" : ", counting and copying"));
      // The names are in the order the copies are made, and the comparison depends on it. The map
      // is const, so it is read with at().
      const std::map<int, std::vector<std::string>> files = {{1, {"a.txt"}}, {2, {"b.txt", "c.txt"}}, {3, {"d.txt"}}};
      std::vector<std::string> expected;
      for (int item : c.ticked) {
        const auto calls = ItemCalls(item, singlePass, files.at(item));
        expected.insert(expected.end(), calls.begin(), calls.end());
      }
      // With only item 2 ticked in a single pass, the whole list is OnStart 2/3, OnStandby 2/3,
      // OnCopy b.txt, OnCopy c.txt, OnFinish 2/3, OnEnd 2/3.
      for (int item : c.ticked) expected.push_back("OnEnd " + std::to_string(item) + "/3");
      EXPECT_EQ(RunCalls(singlePass ? std::vector<std::string>{"--single-pass"} : std::vector<std::string>{}, {}, 0),
                expected);
      // Item 3 is copied in both cases, so an item without a ticked plug-in is still backed up.
      EXPECT_EQ(ReadFileBytes(Dst(3) + "/d.txt"), "delta");
    }
  }
}

// Packing comes between the copies and the item's finish call; the whole-list archive
// is made at the end of the last item, before its finish call.
TEST_F(CliPluginTest, PackingIsToldBeforeTheItemFinishes) {
  test::PlaceTestPlugins(m_program, {"recorder"});
  const std::string library = "/libunlha32.so";
  // The library lies beside the original program, and the copy gets it in the same place for the
  // items that pack.
  WriteFileBytes(m_program + library, ReadFileBytes(ParentPath(test::CliProgramPath()) + library));
  MakeList("recorder", {1, 2, 3});
  // Only item 1 asks for the whole-list archive and item 2 packs nothing, so the test can tell the
  // calls for an item's archive from those for the list's.
  Ok({"set", m_doc, "1", "m_bPack=1", "m_bAskPacName=0", "m_strPacName=one", "m_bPackAll=1", "m_strPacAllName=all"});
  Ok({"set", m_doc, "3", "m_bPack=1", "m_bAskPacName=0", "m_strPacName=three"});
  for (const bool singlePass : {false, true}) {
    SCOPED_TRACE(singlePass ? "single pass" : "counting and copying");
    auto calls = [&](int item, std::vector<std::string> tail) {
      std::vector<std::string> all = ItemCalls(item, singlePass, item == 1   ? std::vector<std::string>{"a.txt"}
                                                                 : item == 2 ? std::vector<std::string>{"b.txt", "c.txt"}
                                                                             : std::vector<std::string>{"d.txt"});
      // ItemCalls ends with OnFinish, so inserting one place before the end puts the packing calls
      // between the last copy and the finish call. For item 1 the end reads OnCopy a.txt,
      // OnPacStart 1/3, OnPacFinish 1/3, OnFinish 1/3.
      all.insert(all.end() - 1, tail.begin(), tail.end());
      return all;
    };
    std::vector<std::string> expected = calls(1, {"OnPacStart 1/3", "OnPacFinish 1/3"});
    for (const auto& part : {calls(2, {}), calls(3, {"OnPacStart 3/3", "OnPacFinish 3/3", "OnAllPacStart",
                                                    "OnAllPacFinish"})}) {
      expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.insert(expected.end(), {"OnEnd 1/3", "OnEnd 2/3", "OnEnd 3/3"});
    EXPECT_EQ(RunCalls(singlePass ? std::vector<std::string>{"--single-pass"} : std::vector<std::string>{}, {}, 0),
              expected);
    // The calls come with item 3, but the archive goes into the destination of item 1.
    EXPECT_EQ(::access((Dst(1) + "/all.LZH").c_str(), F_OK), 0);
  }
}

TEST_F(CliPluginTest, ThePluginIsToldTheFoldersEveryCopyAndHasTheExpansionAtHand) {
  test::PlaceTestPlugins(m_program, {"recorder"});
  MakeList("recorder", {2});
  // Called for its effect: it leaves a fresh record file, which is then read unshortened to
  // compare every argument.
  RunCalls({"--single-pass"}, {}, 0);
  std::vector<std::string> lines;
  std::ifstream in(m_record);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A copy line holds both full paths, both folders, the folder relative to the item and the
  // file's name. At the top level the relative folder is empty, hence the two bars before b.txt,
  // and both folders end in a slash; for sub they do not.
  const std::vector<std::string> expected = {
      "recorder SetChangeStrFunc",
      "recorder Version 2",
      "recorder OnStart 2/3 test=0 reverse=0 " + Src(2) + "|" + Dst(2) + "|" + Src(2) + "|" + Dst(2) + " block=0",
      "recorder OnStandby 2/3 test=0 reverse=0 " + Src(2) + "|" + Dst(2) + "|" + Src(2) + "|" + Dst(2) + " block=0",
      "recorder OnCopy " + Src(2) + "/b.txt|" + Dst(2) + "/b.txt|" + Src(2) + "/|" + Dst(2) + "/||b.txt",
      "recorder OnCopy " + Src(2) + "/sub/c.txt|" + Dst(2) + "/sub/c.txt|" + Src(2) + "/sub|" + Dst(2) + "/sub|sub|c.txt",
      "recorder OnFinish 2/3",
      "recorder OnEnd 2/3 expand=x missing=no such key",
  };
  EXPECT_EQ(lines, expected);
}

// A test run tells the plug-ins so and copies nothing they would hear of; a reverse run
// hands them the destination in the source's places.
TEST_F(CliPluginTest, TestAndReverseRunsAreToldToThePlugins) {
  test::PlaceTestPlugins(m_program, {"recorder"});
  MakeList("recorder", {2});
  struct Case {
    const char* option;
    std::string start;
  };
  const std::string forward = Src(2) + "|" + Dst(2) + "|" + Src(2) + "|" + Dst(2);
  const std::string backward = Dst(2) + "|" + Src(2) + "|" + Dst(2) + "|" + Src(2);
  for (const Case& c : {Case{"--test", "test=1 reverse=0 " + forward}, Case{"--reverse", "test=0 reverse=1 " + backward}}) {
    SCOPED_TRACE(c.option);
    // RunCalls empties the destinations first, so the reverse run has nothing to read and makes no
    // copy call.
    RunCalls({"--single-pass", c.option}, {}, 0);
    std::vector<std::string> calls;
    std::ifstream in(m_record);
    for (std::string line; std::getline(in, line);) {
      if (line.find(" OnCopy ") != std::string::npos) calls.push_back("OnCopy");
      if (line.find(" OnStart ") != std::string::npos) calls.push_back(line);
    }
    // Must be an ASSERT, because the next line reads the first element.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "recorder OnStart 2/3 " + c.start + " block=0");
    // The test run would copy two files; the reverse run reads the empty destination.
    EXPECT_EQ(calls.size(), 1u) << "no copy is told";
  }
}

TEST_F(CliPluginTest, APluginsZeroStopsTheRunSilently) {
  test::PlaceTestPlugins(m_program, {"refuser"});
  MakeList("refuser", {2});
  struct Case {
    const char* refuse;
    bool singlePass;
    std::vector<std::string> calls;
  };
  // Each list shows which calls still follow a refusal. Refusing the first copy means c.txt is
  // never offered, yet OnFinish and OnEnd still come, so a plug-in can rely on OnEnd in all four
  // cases.
  const std::vector<Case> cases = {
      {"start", true, {"OnStart 2/3", "OnFinish 2/3", "OnEnd 2/3"}},
      {"start", false, {"OnStandby 2/3", "OnStart 2/3", "OnFinish 2/3", "OnEnd 2/3"}},
      // The counting pass has no finish call.
      {"standby", false, {"OnStandby 2/3", "OnEnd 2/3"}},
      {"copy", true, {"OnStart 2/3", "OnStandby 2/3", "OnCopy b.txt", "OnFinish 2/3", "OnEnd 2/3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.refuse) + (c.singlePass ? ", single pass" : ", counting and copying"));
    EXPECT_EQ(RunCalls(c.singlePass ? std::vector<std::string>{"--single-pass"} : std::vector<std::string>{},
                       {{"OSV_TEST_REFUSE", c.refuse}}, 1),
              c.calls);
    // Item 1 was finished before item 2 was refused, even when the refusal came in the counting
    // pass: each item is counted and copied before the next one begins.
    EXPECT_EQ(ReadFileBytes(Dst(1) + "/a.txt"), "alpha");
    EXPECT_EQ(::access((Dst(3) + "/d.txt").c_str(), F_OK), -1) << "the run went on after the refusal";
    // The refusal shows only in exit status 1; the messages do not name the plug-in.
    EXPECT_EQ(m_lastErr.find("refuser"), std::string::npos) << m_lastErr;
  }
}

TEST_F(CliPluginTest, PluginsListsWhatIsInstalledAndPluginTicksIt) {
  test::PlaceTestPlugins(m_program, {"recorder", "minimal"});
  const CProgramResult listed = Cli({"plugins"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  // One line for each plug-in, with path, title and description separated by tabs. minimal comes
  // first although recorder was placed first.
  EXPECT_EQ(listed.out, m_program + "/minimal.osv\tminimal title\tminimal: a plug-in the tests load\n" + m_program +
                            "/recorder.osv\trecorder title\trecorder: a plug-in the tests load\n");

  // Written in capitals to show that the name is matched without regard to case.
  MakeList("RECORDER", {1});
  Ok({"set", m_doc, "3", "--plugin", "minimal", "m_bDelDst=1"});
  Ok({"set", m_doc, "1", "--no-plugin=recorder"});
  const CProgramResult shown = Cli({"show", m_doc});
  for (const char* line : {"m_pgin[1].m_strName=minimal", "m_pgin[2].m_strName=recorder"}) {
    EXPECT_NE(shown.out.find(line), std::string::npos) << line;
  }
  const std::vector<std::string> items = Split(shown.out, '[');
  std::vector<std::string> ticks;
  for (const std::string& part : Split(shown.out, '\n')) {
    if (part.find(".m_bEnabled=") != std::string::npos) ticks.push_back(part);
  }
  // Two rows for each item, in item order. Item 1 had recorder ticked and then cleared, item 2 was
  // never ticked, and item 3 has only minimal ticked.
  EXPECT_EQ(ticks, (std::vector<std::string>{"m_pgin[1].m_bEnabled=0", "m_pgin[2].m_bEnabled=0",
                                             "m_pgin[1].m_bEnabled=0", "m_pgin[2].m_bEnabled=0",
                                             "m_pgin[1].m_bEnabled=1", "m_pgin[2].m_bEnabled=0"}));
  const CProgramResult unknown = Cli({"add", m_doc, "--src", Src(1), "--dst", Dst(1), "--plugin", "nosuch"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no plug-in 'nosuch'"), std::string::npos) << unknown.err;
}

TEST_F(CliPluginTest, AnUnusablePluginFileIsToldAndNoPluginRuns) {
  test::PlaceTestPlugins(m_program, {"recorder"});
  // The list has to be made before the unusable file is placed, while recorder can still be loaded
  // and ticked.
  MakeList("recorder", {1, 2, 3});
  test::PlaceTestPlugins(m_program, {"noinfo"});
  const std::string message = m_program + "/noinfo.osv\n関数 BK_GetInfo が存在しません";
  const CProgramResult listed = Cli({"plugins"});
  EXPECT_EQ(listed.status, 2);
  EXPECT_EQ(listed.err, "ostrivane-cli: " + message + "\n");

  // One unusable file keeps recorder from being called too, but the backup itself runs and ends
  // with status 0.
  EXPECT_EQ(RunCalls({"--quiet"}, {}, 0), std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(Dst(3) + "/d.txt"), "delta");
  // The terminal indents the message's second line under the first.
  EXPECT_NE(m_lastErr.find(m_program + "/noinfo.osv\n  関数 BK_GetInfo が存在しません"), std::string::npos) << m_lastErr;
  EXPECT_NE(m_lastErr.find("item 3: the plug-in recorder is ticked but not installed here; it takes no part"),
            std::string::npos)
      << m_lastErr;
  // A document edited meanwhile keeps the selections of the plug-ins it could not load.
  const CProgramResult set = Cli({"set", m_doc, "1", "m_bDelDst=1"});
  EXPECT_EQ(set.status, 0);
  EXPECT_NE(set.err.find(message), std::string::npos) << set.err;
  ::unlink((m_program + "/noinfo.osv").c_str());
  // With the file gone, recorder is called again, so its ticks survived the edit. Each item has
  // OnStart, OnStandby, OnFinish and one copy, which makes 12; the second file of item 2 adds 1
  // and the three OnEnd calls add 3, giving 16.
  EXPECT_EQ(RunCalls({"--single-pass"}, {}, 0).size(), 3u * 4 + 1 + 3);
}

}  // namespace
}  // namespace ostrivane
