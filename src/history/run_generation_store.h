#pragma once
// The generation store as a run uses it: before an item's scan the store's latest
// state is rebuilt into the item's working destination, after the working pass the
// pass's copies and deletions become a new generation. One object serves a whole run;
// the items come one after another, so it holds the store of the item being run.
//
// Where the store lives: the item's destination folder, or, when the item also packs,
// the folder its archive was unpacked into. A test run rebuilds but never saves. A
// reverse run reads the rebuilt state as its source and writes into the source folder:
// nothing of it belongs in the store, so it saves nothing.
#include "engine/item_run.h"
#include "history/diff_store.h"
#include "job/run_seams.h"

namespace ostrivane {

class CRunGenerationStore final : public IGenerationStore {
 public:
  bool Restore(CItemRun& run, INotice* notice) override;
  bool Save(CItemRun& run, INotice* notice) override;

  // The store of the item last restored (for the tests and the summary of a run).
  const CDiffStore& Store() const { return m_store; }

 private:
  CDiffStore m_store;
  const CCopyDirInfo* m_pItem = nullptr;  // the item whose store is open
};

// The folder an item's generations live in during a run.
const std::string& StoreRootOf(const CCopyDirInfo& item);

}  // namespace ostrivane
