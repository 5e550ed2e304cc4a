#pragma once
// The job runner: runs the copy items one after another, each in one pass (progress
// bars off) or two (a counting pass, then the copying pass), writes their summary
// lines, shows the result summary, tells the plug-ins the run has ended and opens the
// result logs that ask for it.
#include <memory>
#include <vector>

#include "engine/item_run.h"
#include "engine/run_context.h"
#include "job/run_seams.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

struct CRunItems {
  // One working state per copy item, in list order, its masks filled by the validation.
  std::vector<std::unique_ptr<CItemRun>> items;
};

// Runs list. singlePass: the progress bars are off. Returns 1 when every item ran to
// its end, 0 when the run stopped on an item. The run's totals are left in totals.
int RunList(CCopyDirList& list, CRunItems& items, CRunContext& ctx, const CRunSeams& seams, bool singlePass,
            CCopyCount& totals);

// One pass over one item. 1 on success, 0 on failure or stop.
int RunItem(CItemRun& run, CRunContext& ctx, const CRunSeams& seams, bool singlePass, bool secondPass);

}  // namespace ostrivane
