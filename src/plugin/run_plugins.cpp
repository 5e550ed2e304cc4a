/*
 * Passes the events of an item's run to the plug-ins ticked for it. Every event goes through
 * EachTicked, and what its callback returns decides whether the walk goes on: the gates and the
 * copy listener hand back the plug-in's own answer, while the plain notices return 1 so that each
 * ticked plug-in hears them. OnStart remembers the item, because the whole-list archive notices
 * come without one, and OnEnd forgets it, so those notices have to come between the two.
 */
#include "plugin/run_plugins.h"

#include "engine/run_context.h"

namespace ostrivane {
namespace {

int ItemNumber(const CItemRun& run) { return run.m_nIndex + 1; }
// Without a run context the count is 0, while ItemNumber still counts from 1: index 0 is item 1.
int ItemCount(const CItemRun& run) { return run.m_pRun ? run.m_pRun->m_nItemCount : 0; }

}  // namespace

template <typename Call>
int CRunPlugins::EachTicked(const CCopyDirInfo& item, Call&& call) {
  // The run owns its copy of the list; a plug-in may change its block there, never in
  // the document the run was taken from.
  auto& selections = const_cast<CPginList&>(item.m_prm.m_pgin);
  for (CPginUser& selection : selections) {
    if (!selection.m_bEnabled) continue;
    // By name, not by the stored position: the table decides which plug-in it is.
    CPginAPI* plugin = m_table.At(m_table.Find(selection.m_strName));
    // A ticked selection for which the table yields no plug-in is passed over, so a missing
    // plug-in does not stop the item.
    if (plugin && call(*plugin, selection) == 0) return 0;
  }
  // Also the answer when nothing is ticked: an item without plug-ins passes the gates.
  return 1;
}

int CRunPlugins::Gate(CItemRun& run, bool standby) {
  const CRunContext* ctx = run.m_pRun;
  // The four path pointers borrow the run's strings, so they hold only while those strings stay
  // unchanged; args itself ends with this call.
  const CPginRunArgs args{.owner = m_pOwner,
                          .testRun = ctx && ctx->m_bTest ? 1 : 0,
                          .reverse = ctx && ctx->m_bReverse ? 1 : 0,
                          .itemNumber = ItemNumber(run),
                          .itemCount = ItemCount(run),
                          .src = run.m_strFromPath.c_str(),
                          .dst = run.m_strToPath.c_str(),
                          .srcWork = run.m_strFromWork.c_str(),
                          .dstWork = run.m_strToWork.c_str()};
  return EachTicked(*run.m_pItem, [&](CPginAPI& plugin, CPginUser& selection) {
    return standby ? plugin.OnStandby(args, selection.m_block) : plugin.OnStart(args, selection.m_block);
  });
}

int CRunPlugins::OnStart(CItemRun& run) {
  m_pWorkingItem = run.m_pItem;
  return Gate(run, false);
}

int CRunPlugins::OnStandby(CItemRun& run) { return Gate(run, true); }

void CRunPlugins::OnFinish(CItemRun& run) {
  EachTicked(*run.m_pItem, [&](CPginAPI& plugin, CPginUser&) {
    plugin.OnFinish(ItemNumber(run), ItemCount(run));
    return 1;
  });
}

void CRunPlugins::OnPacStart(CItemRun& run, const std::string& folder, const std::string& archive) {
  EachTicked(*run.m_pItem, [&](CPginAPI& plugin, CPginUser&) {
    plugin.OnPacStart(ItemNumber(run), ItemCount(run), folder, archive);
    return 1;
  });
}

void CRunPlugins::OnPacFinish(CItemRun& run, const std::string& folder, const std::string& archive) {
  EachTicked(*run.m_pItem, [&](CPginAPI& plugin, CPginUser&) {
    plugin.OnPacFinish(ItemNumber(run), ItemCount(run), folder, archive);
    return 1;
  });
}

void CRunPlugins::OnAllPacStart(const std::string& folder, const std::string& archive) {
  if (!m_pWorkingItem) return;
  EachTicked(*m_pWorkingItem, [&](CPginAPI& plugin, CPginUser&) {
    plugin.OnAllPacStart(folder, archive);
    return 1;
  });
}

void CRunPlugins::OnAllPacFinish(const std::string& folder, const std::string& archive) {
  if (!m_pWorkingItem) return;
  EachTicked(*m_pWorkingItem, [&](CPginAPI& plugin, CPginUser&) {
    plugin.OnAllPacFinish(folder, archive);
    return 1;
  });
}

void CRunPlugins::OnEnd(int itemNumber, int itemCount, const CCopyDirInfo& item) {
  EachTicked(item, [&](CPginAPI& plugin, CPginUser&) {
    plugin.OnEnd(itemNumber, itemCount);
    return 1;
  });
  // Cleared only after the walk; the pointer does not own the item and must not outlast it.
  m_pWorkingItem = nullptr;
}

ICopyListener* CRunPlugins::CopyListener(CItemRun& run) {
  // A test run copies nothing, so no plug-in hears of a copy.
  if (run.m_pRun && run.m_pRun->m_bTest) return nullptr;
  // One listener serves all items: this call retargets it, so a pointer handed out for an earlier
  // item now reports for this one.
  m_listener.m_pItem = run.m_pItem;
  return &m_listener;
}

int CRunPlugins::CCopyListener::OnCopy(const std::string& src, const std::string& dst, const std::string& srcFolder,
                                       const std::string& dstFolder, const std::string& rel,
                                       const std::string& name) {
  if (!m_pItem) return 1;
  return m_owner.EachTicked(*m_pItem, [&](CPginAPI& plugin, CPginUser&) {
    return plugin.OnCopy(src, dst, srcFolder, dstFolder, rel, name);
  });
}

}  // namespace ostrivane
