#pragma once
// What the job tests share: a fresh folder with a settings folder, a fake clock, a
// recording host that also records the resets of the shown texts in order, plug-ins
// that record their calls, and a list that is validated and run like the start
// command does, without its document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/str_format.h"
#include "engine/validate.h"
#include "job/run_list.h"
#include "settings/app_settings.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

namespace ostrivane::test {

// A recording host whose progress records also hold a "reset" record for every reset
// of the shown texts, so the order of both can be checked.
class CSequenceHost : public CRecordingHost {
 public:
  void ResetTexts() override {
    CRecordingHost::ResetTexts();
    m_progress.push_back({"reset", "\x01", "\x01", "\x01", "\x01", "\x01", EProgressKind::kTexts, -1, -1, 0});
  }
};

// Plug-ins that record every call as "name N" (N the 1-based item number) and can
// refuse to start an item or run a hook at a start.
class CFakePlugins : public IRunPlugins {
 public:
  int OnStart(CItemRun& run) override {
    Record("start", run);
    if (m_onStart) m_onStart(run);
    return run.m_nIndex + 1 == m_nRefuseStart ? 0 : 1;
  }
  int OnStandby(CItemRun& run) override {
    Record("standby", run);
    return 1;
  }
  void OnFinish(CItemRun& run) override { Record("finish", run); }
  void OnPacStart(CItemRun& run, const std::string&, const std::string&) override { Record("pacstart", run); }
  void OnPacFinish(CItemRun& run, const std::string&, const std::string&) override { Record("pacfinish", run); }
  void OnAllPacStart(const std::string&, const std::string&) override { m_calls.push_back("allpacstart"); }
  void OnAllPacFinish(const std::string&, const std::string&) override { m_calls.push_back("allpacfinish"); }
  void OnEnd(int itemNumber, int itemCount, const CCopyDirInfo&) override {
    m_calls.push_back(StrPrintf("end %d/%d", itemNumber, itemCount));
  }
  ICopyListener* CopyListener(CItemRun&) override { return nullptr; }

  std::vector<std::string> m_calls;
  int m_nRefuseStart = 0;                      // the item number whose start is refused
  std::function<void(CItemRun&)> m_onStart;    // called at every start

 private:
  void Record(const char* what, const CItemRun& run) { m_calls.push_back(StrPrintf("%s %d", what, run.m_nIndex + 1)); }
};

// Writes down the completion actions in the order they happen.
class CRecordingCompletion final : public ICompletionOutput {
 public:
  void WarningSound() override { m_events.push_back("warning sound"); }
  void PlayTune(std::span<const CToneStep> steps) override {
    m_events.push_back(StrPrintf("tune of %zu", steps.size()));
  }
  void PlayWav(const std::string& path) override { m_events.push_back("wav " + path); }
  void SendMessage(const std::string& to, const std::string&) override { m_events.push_back("send " + to); }
  std::vector<std::string> m_events;
};

class CJobFixture {
 public:
  CJobFixture() { ::mkdir(m_home.c_str(), 0700); }

  // Appends an item from src to dst (folders inside the test's folder), logging into
  // the settings folder under logName.
  CCopyDirInfo& AddItem(const std::string& src, const std::string& dst, const std::string& logName = "osv@log.txt") {
    CCopyDirInfo item;
    item.m_strSrcDir = m_dir / src;
    item.m_strDstDir = m_dir / dst;
    item.m_prm.m_strLogName = logName;
    const int index = m_list.m_items.GetSize();
    m_list.m_items.SetSize(index + 1);
    m_list.m_items.GetAt(index) = item;
    return m_list.m_items.GetAt(index);
  }

  // Validates the list and runs it as the start command would. Returns RunList's result.
  int RunJob(bool singlePass, bool test = false, bool reverse = false) {
    CValidateEnv validate{.host = m_host,
                          .tokens = m_tokens,
                          .settings = m_settings,
                          .workFolders = m_work,
                          .clock = m_clock,
                          .archiver = m_seams.archiver};
    std::vector<CItemMasks> masks;
    EXPECT_EQ(ValidateList(m_list, masks, validate), 1);
    EXPECT_TRUE(m_work.Buffers().Allocate(64 * 1024, &m_host));
    CRunContext ctx(m_host, m_clock, m_settings, m_work.Buffers(), m_flag);
    ctx.m_bTest = test;
    ctx.m_bReverse = reverse;
    ctx.m_pTokens = &m_tokens;
    ctx.m_strLastLogPath = m_lastLogPath;
    CRunItems items;
    items.pack.m_strPackFolder = validate.packAllFolder;
    for (int i = 0; i < m_list.m_items.GetSize(); ++i) {
      items.items.push_back(std::make_unique<CItemRun>(m_list.m_items.GetAt(i), m_flag, m_host, m_clock));
      items.items.back()->m_masks = masks[i];
    }
    const int result = RunList(m_list, items, ctx, m_seams, singlePass, m_totals);
    m_lastLogPath = ctx.m_strLastLogPath;
    m_work.CleanUp(m_host);
    return result;
  }

  // Builds rows in the folder name of the test's folder (made first).
  void Tree(const std::string& name, const std::vector<CTreeRow>& rows) {
    ::mkdir((m_dir / name).c_str(), 0755);
    BuildTree(m_dir / name, rows);
  }

  std::string LogText(const std::string& name) const { return ReadFileBytes(m_home + "/" + name); }

  CTempDir m_dir;
  std::string m_home = m_dir / "home";
  CAppSettings m_settings{m_home};
  CFakeClock m_clock;
  CSequenceHost m_host;
  CTokenExpander m_tokens{m_settings, m_clock};
  CWorkFolders m_work;
  CRunFlag m_flag{1};
  CFakePlugins m_plugins;
  CRunSeams m_seams{.plugins = &m_plugins};
  CCopyDirList m_list;
  CCopyCount m_totals;
  std::string m_lastLogPath;
};

}  // namespace ostrivane::test
