#pragma once
// The job runner: runs the copy items one after another, each in one pass (progress
// bars off) or two (a counting pass, then the copying pass), writes their summary
// lines, shows the result summary, tells the plug-ins the run has ended and opens the
// result logs that ask for it.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/item_run.h"
#include "engine/run_context.h"
#include "job/run_seams.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

// The whole-list archive of a run: the folder every packing item's archive is
// unpacked into and packed from, and where the one archive of the list lives.
struct CWholeListPack {
  std::string m_strPackFolder;     // the whole-list pack folder the validation made ("" when none)
  std::string m_strArchiveFolder;  // the first item's destination, set when it runs
  std::string m_strArchiveName;    // the whole-list archive's name, from the first item
  std::string m_strWork;           // the first item's archiver work folder
  bool m_bPacked = false;          // some item has packed its archive in this run
  // The whole-list archive could not be unpacked and the run went on without it: it is
  // left as it is, never packed over with what this run saw.
  bool m_bKeepWholeList = false;
  // The items whose archive could not be unpacked (the run went on without it): their
  // archive is left as it is, and neither their generations nor their archive saved.
  std::set<int> m_keptItems;
  // The first item's run, whose error policy the whole-list packing follows; set by
  // RunList (null: the whole-list archive is not made).
  struct CItemRun* m_pFirstRun = nullptr;
};

struct CRunItems {
  // One working state per copy item, in list order, its masks filled by the validation.
  std::vector<std::unique_ptr<CItemRun>> items;
  CWholeListPack pack;
};

// Runs list. singlePass: the progress bars are off. Returns 1 when every item ran to
// its end, 0 when the run stopped on an item. After the last item of a run that is not
// quiet: the host's result summary, then the list's completion actions through the
// host's output. The totals of the items that ran to their end are left in totals.
// A failure of the platform outside an item's pass (out of memory) passes through:
// then neither the plug-ins' end call nor the log opening happens.
int RunList(CCopyDirList& list, CRunItems& items, CRunContext& ctx, const CRunSeams& seams, bool singlePass,
            CCopyCount& totals);  // throw std::exception

// One pass over one item (run.m_pRun, m_nIndex and the direction pairs set). 1 on
// success, 0 on failure or stop.
int RunItem(CItemRun& run, CRunContext& ctx, const CRunSeams& seams, CWholeListPack& pack, bool singlePass,
            bool secondPass);

// An archive's file name: the item's pattern with a date-time, and ".LZH".
std::string ArchiveName(const std::string& pattern, const CDateTime& when);

// What the user is asked when an archive cannot be unpacked (with the archiver's message).
inline constexpr char kExtractPrompt[] = "解凍処理に失敗\n%s";

// Why item cannot run with these seams (it packs without an archiver or keeps
// generations without a store); empty when it can.
std::string SeamRefusal(const CCopyDirInfo& item, const CRunSeams& seams);

// The four paths of a pass: source to destination, or the other way round.
void SetDirection(CItemRun& run, bool reverse);

}  // namespace ostrivane
