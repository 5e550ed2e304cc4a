#pragma once
// The comparison and copy pass: for one folder level of the source tree it brings the
// matching destination folder up to date — the item's log header, the counterpart
// scan, the deletions before and after copying, the destination folder, the file
// decisions and copies, and (in the two-pass form) the sub-folders.
#include <string>

#include "engine/folder.h"
#include "engine/folder_scan.h"
#include "engine/item_run.h"

namespace ostrivane {

// Status texts of the pass.
inline constexpr const char kCompareStatus[] = "【 ファイルの比較とコピー 】";

// Where in the tree and in which form CompareAndCopy is called.
struct CLevelForm {
  bool recurse = false;  // the two-pass form, which descends into the sub-folders itself
  bool root = false;     // src is the item's root
};

// One call for the source folder record src with its counterpart (null when the
// destination has no such folder). 1 when done, 0 when the item must end (a stop
// answer, the user's stop, a plug-in refusing). run.m_pRun must be set.
int CompareAndCopy(CItemRun& run, CFolder& src, CFolder* counterpart,
                   CLevelForm form);  // throw std::bad_alloc

// The destination name of a source file: the name, preceded by the run's date-time and
// "_" when the item asks for dated names. This is the name the result log shows.
std::string DestinationName(const CItemRun& run, const std::string& name);
// The name under which that file is stored, looked up and registered at the
// destination: the destination name, upper-cased with upper-case names on. The
// destination side of a deletion pairs its names with these.
std::string StoredDestinationName(const CItemRun& run, const std::string& name);

// The single-pass form: the scan calls CompareAndCopy for each folder right after
// reading it, and the destination-only folders after its sub-folders (after the whole
// tree, at the root, also the flat copy's destination deletion).
class CCompareVisitor final : public IFolderVisitor {
 public:
  explicit CCompareVisitor(CItemRun& run) : m_run(run) {}
  int OnFolder(CFolder& src, CFolder* counterpart, bool root) override;
  int OnSubFoldersDone(CFolder& src, CFolder* counterpart, bool root) override;

 private:
  CItemRun& m_run;
};

}  // namespace ostrivane
