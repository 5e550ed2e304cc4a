/*
 * Brackets an item's run with the generation store: Restore rebuilds the stored state into the
 * item's working destination, and Save turns the paths the run recorded into a new generation.
 * m_pItem joins the two: Restore sets it only after the rebuild has succeeded, and Save refuses
 * any other item.
 */
#include "history/run_generation_store.h"

#include "engine/report_error.h"
#include "engine/run_context.h"

namespace ostrivane {
namespace {

// The store's failures go where every failure of the item goes: its result log and its
// error policy.
class CItemReporter final : public IDiffReporter {
 public:
  explicit CItemReporter(CItemRun& run) : m_run(run) {}
  EErrorAnswer Report(const std::string& text) override { return ReportError(m_run, text, text); }

 private:
  CItemRun& m_run;
};

}  // namespace

const std::string& StoreRootOf(const CCopyDirInfo& item) {
  return item.m_prm.m_bPack ? item.m_strDiffWork : item.m_strDst;
}

bool CRunGenerationStore::Restore(CItemRun& run, INotice* notice) {
  // Cleared before anything can fail, so that a failed open or rebuild leaves Save no item to
  // match.
  m_pItem = nullptr;
  if (run.m_pRun == nullptr) return false;
  const CCopyDirInfo& item = *run.m_pItem;
  CItemReporter reporter(run);
  CDiffEnv env{reporter, run.m_clock, run.m_pRun->m_buffers, notice};
  if (!m_store.Open(StoreRootOf(item), item.m_strDstWork, item.m_prm.m_nDiffCount, env)) return false;
  if (!m_store.RebuildAll(env)) return false;
  m_pItem = &item;
  return true;
}

bool CRunGenerationStore::Save(CItemRun& run, INotice* notice) {
  const CRunContext* ctx = run.m_pRun;
  if (ctx == nullptr || m_pItem != run.m_pItem) return false;
  // Each Restore allows one Save: a second call for the same item returns false at the check
  // above.
  m_pItem = nullptr;
  m_store.ClearRunState();
  if (ctx->m_bTest || ctx->m_bReverse) return true;
  for (const std::string& rel : run.m_changedPaths) m_store.RecordChanged(rel);
  for (const std::string& rel : run.m_deletedPaths) m_store.RecordDeleted(rel);
  CItemReporter reporter(run);
  CDiffEnv env{reporter, run.m_clock, run.m_pRun->m_buffers, notice};
  const bool saved = m_store.Save(env, run.m_pItem->m_dtRun, run.m_pItem->m_strDiffNote);
  m_store.ClearRunState();
  return saved;
}

}  // namespace ostrivane
