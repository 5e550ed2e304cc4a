#include "engine/folder_scan.h"

#include <algorithm>
#include <cerrno>

#include "core/lexical_path.h"
#include "core/str_format.h"
#include "engine/own_entries.h"
#include "engine/run_context.h"
#include "platform/dir_reader.h"

namespace ostrivane {
namespace {

const char* FolderText(const std::string& rel) { return rel.empty() ? "./" : rel.c_str(); }

// The folder could not be read in full: it reads as what was read, and nothing may be
// deleted against it, nor may it go as a whole.
void MarkUnreadable(CFolder& rec) {
  rec.m_bUnreadable = 1;
  rec.m_bComplete = 0;
}

// A FIFO, socket or device that the rules would take for a file: no copy can be made
// of it, nor may it be deleted, and the user is told so rather than left to wonder
// why the two sides never agree.
void ReportSpecialEntry(CItemRun& run, const CFolder& rec, const CDirEntry& entry, bool root) {
  if (!AdmitFile(run, rec.m_strRel, entry.name, root)) return;
  const std::string line = StrPrintf(kSpecialEntryFormat, JoinPath(rec.m_strPath, entry.name).c_str());
  run.m_log.WriteLine(line);
  if (run.m_pRun != nullptr) run.m_pRun->m_host.Note(ERunNote::kSkippedEntry, line);
  ++run.m_count.m_nSkipped;
}

// Whether the rules admit a listed entry of rec. Only regular files, links and
// folders are ours.
bool Admitted(CItemRun& run, const CFolder& rec, const CDirEntry& entry, bool root) {
  if (IsOwnEntry(run, rec, entry)) return false;
  switch (entry.kind) {
    case EEntryKind::kFolder:
      return AdmitSubFolder(run, rec.m_strRel, entry.name, root);
    case EEntryKind::kFile:
    case EEntryKind::kLink:
      return AdmitFile(run, rec.m_strRel, entry.name, root);
    case EEntryKind::kOther:
      break;
  }
  return false;
}

// Files the buffered entries into rec's lists in key order, each list sized once.
void FileEntries(CFolder& rec, CScanBuffer& buffer) {
  std::vector<uint32_t>& order = buffer.m_order;
  order.resize(buffer.m_nUsed);
  int folders = 0;
  for (uint32_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    folders += buffer.m_entries[i].kind == EEntryKind::kFolder ? 1 : 0;
  }
  const int files = static_cast<int>(order.size()) - folders;
  std::sort(order.begin(), order.end(), [&buffer](uint32_t a, uint32_t b) {
    return buffer.m_entries[a].name < buffer.m_entries[b].name;  // byte order, as the tables
  });
  if (files) rec.m_subFiles.SetGrowBy(files);
  if (folders) rec.m_subFolders.SetGrowBy(folders);
  for (const uint32_t i : order) {
    const CDirEntry& entry = buffer.m_entries[i];
    if (entry.kind == EEntryKind::kFolder) {
      rec.AddFolder(entry.name, CFileInfo::FromEntry(entry));
    } else {
      rec.AddFile(entry.name, CFileInfo::FromEntry(entry));
    }
  }
  rec.m_subFiles.SetGrowBy(CFolder::kGrowStep);
  rec.m_subFolders.SetGrowBy(CFolder::kGrowStep);
  buffer.m_nUsed = 0;
}

// Lists the folder into the buffer; false when the run flag was found cleared.
bool ListEntries(CItemRun& run, CFolder& rec, CDirReader& reader, bool report, bool root) {
  CScanBuffer& buffer = run.m_scanBuffer;
  buffer.m_nUsed = 0;
  for (;;) {
    if (buffer.m_nUsed == buffer.m_entries.size()) buffer.m_entries.emplace_back();
    CDirEntry& entry = buffer.m_entries[buffer.m_nUsed];
    if (!reader.Next(entry)) return true;
    if (run.StopRequested()) return false;
    if (!Admitted(run, rec, entry, root)) {
      rec.m_bComplete = 0;  // still on disk, so the folder cannot go as a whole
      if (entry.kind == EEntryKind::kOther) ReportSpecialEntry(run, rec, entry, root);
      continue;
    }
    if (report) ReportTexts(run.m_progress, nullptr, nullptr, entry.name.c_str());
    ++buffer.m_nUsed;
  }
}

void PropagateFrom(CFolder& folder, int32_t incoming, bool root, bool subFolders) {
  const int32_t value = CompleteState(folder, incoming, root, subFolders);
  for (int i = 0; i < folder.m_subFolders.GetCount(); ++i) {
    PropagateFrom(folder.m_subFolders.GetAt(i), value, false, subFolders);
  }
}

// The recursion of ScanTree: one folder of the source tree and everything below it.
class CTreeWalk {
 public:
  CTreeWalk(CItemRun& run, IFolderVisitor* visitor) : m_run(run), m_visitor(visitor) {}

  // src is read at place; incoming is the state value its parent handed down.
  int Walk(CFolder& src, CFolder* counterpart, const CFolderPlace& place, int32_t incoming) {
    const bool compare = m_visitor != nullptr;
    if (!compare) ReportTexts(m_run.m_progress, kReadingStatus, nullptr, nullptr);
    if (!ScanFolder(m_run, src, place, compare ? EScanReport::kQuiet : EScanReport::kReport)) return 0;
    int32_t value = 0;
    if (compare) {
      value = CompleteState(src, incoming, place.root, m_run.Prm().m_bSubFolders != 0);
      if (!m_visitor->OnFolder(src, counterpart, place.root)) return 0;
    }
    for (int i = 0; i < src.m_subFolders.GetCount(); ++i) {
      if (m_run.StopRequested()) return 0;
      CFolder& sub = src.m_subFolders.GetAt(i);
      const std::string subName = sub.m_strName;
      const std::string subPath = JoinPath(place.path, subName);
      const std::string subRel = JoinPath(place.rel, subName);
      CFolder* subCounterpart =
          compare && counterpart != nullptr ? PairSubFolder(m_run, *counterpart, sub, subRel) : nullptr;
      if (!Walk(sub, subCounterpart, {.path = subPath, .rel = subRel, .name = subName}, value)) return 0;
    }
    if (compare && !m_visitor->OnSubFoldersDone(src, counterpart, place.root)) return 0;
    return 1;
  }

 private:
  CItemRun& m_run;
  IFolderVisitor* m_visitor;
};

}  // namespace

bool AdmitSubFolder(const CItemRun& run, std::string_view rel, std::string_view name, bool root) {
  const CCopyPrm& prm = run.Prm();
  const CItemMasks& masks = run.m_masks;
  // Below the root, with everything but the copied folders ignored and their sub-folders
  // taken whole, only the ignore folder masks decide.
  if (!root && prm.m_bOthersIgnore && prm.m_bSubOfCopied) {
    return masks.m_mskIgnore.Match(rel, name, kFolderMasks, 0, kMatchWhole) == 0;
  }
  const int onTheWay = masks.MatchCopy(rel, name, kFolderMasks, 0, kMatchPrefix);
  // With every copy folder mask rooted, the other first-level folders matter only to
  // one-side deletion.
  if (root && masks.m_mskCopy.AllRooted() && onTheWay == 0 && !prm.m_bDelDst && !prm.m_bDelSrc) {
    return false;
  }
  if (!prm.m_bSubFolders && onTheWay == 0) return false;
  return masks.IsExcluded(rel, name, kFolderMasks) == 0;
}

bool AdmitFile(const CItemRun& run, std::string_view rel, std::string_view name, bool root) {
  const CCopyPrm& prm = run.Prm();
  if (root && prm.m_bSkipTopFiles) return false;
  if (!root && prm.m_bSubFolders && prm.m_bFoldersOnly) return false;
  return run.m_masks.IsExcluded(rel, name, kFileMasks) == 0;
}

int32_t ScanState(const CItemMasks& masks, std::string_view rel) {
  int32_t state = masks.m_mskCopy.m_folders.IsEmpty() ? CFolder::kStateAll : CFolder::kStateOther;
  if (masks.MatchCopy(rel, "", kFolderMasks, 0, kMatchWhole)) state = CFolder::kStateCopyMask;
  if (masks.MatchNoCopy(rel, "", kFolderMasks)) state = CFolder::kStateNoCopy;
  return state;
}

int32_t CompleteState(CFolder& folder, int32_t incoming, bool root, bool subFolders) {
  int32_t value = incoming;
  if (root) {
    folder.m_nState = CFolder::kStateAll;
    value = 0;
  } else if (value != 0) {
    folder.m_nState = value;
  } else if (subFolders && folder.m_nState == CFolder::kStateCopyMask) {
    value = CFolder::kStateAll;  // everything below a selected folder is selected
  }
  return folder.m_nState == CFolder::kStateNoCopy ? CFolder::kStateOther : value;
}

void PropagateStates(CFolder& root, bool subFolders) { PropagateFrom(root, 0, true, subFolders); }

int ScanFolder(CItemRun& run, CFolder& rec, const CFolderPlace& place, EScanReport report) {
  rec.ResetLists();
  rec.SetNames(place.path, place.rel, place.name);
  rec.m_nState = ScanState(run.m_masks, rec.m_strRel);
  const bool reporting = report == EScanReport::kReport;
  const bool root = place.root;
  if (reporting) ReportTexts(run.m_progress, nullptr, FolderText(rec.m_strRel), nullptr);

  CDirReader reader;
  int error = 0;
  if (!reader.Open(rec.m_strPath, run.m_clock, kListTotalMs, kListStepMs, &error, /*followLink=*/root)) {
    // Read as empty, without a message. A folder that is not there holds nothing for
    // sure; anything else (no permission, a link or file in its place, a stale network
    // mount) hides what it holds.
    if (error != ENOENT) MarkUnreadable(rec);
    return 1;
  }
  const bool listed = ListEntries(run, rec, reader, reporting, root);
  FileEntries(rec, run.m_scanBuffer);  // also what was read before a stop
  if (!listed) return 0;
  if (reader.Failed()) MarkUnreadable(rec);
  return 1;
}

int FindOrAddFile(CFolder& other, std::string_view name, const CFileInfo& info) {
  const int pos = other.m_subFiles.Find(name);
  if (pos < 0) return other.AddFile(name, info);  // added present
  other.m_subFiles.GetAt(pos).m_bGone = 0;
  return pos;
}

int FindOrAddFolder(CFolder& other, CFolder& self, std::string_view rel, EIfAbsent ifAbsent) {
  const std::string_view name = self.m_strName;
  int pos = other.m_subFolders.Find(name);
  if (pos >= 0) {
    other.m_subFolders.GetAt(pos).m_bPlaceholder = 0;
    self.m_bPeerPlaceholder = 0;
  } else if (ifAbsent == EIfAbsent::kAddPlaceholder) {
    pos = other.AddFolder(name, self.m_info);
    CFolder& added = other.m_subFolders.GetAt(pos);
    added.SetNames(JoinPath(other.m_strPath, name), rel, name);
    added.m_bPlaceholder = 1;
    self.m_bPeerPlaceholder = 1;
  }
  if (pos < 0) {
    self.m_bUnmatched = 1;
    return -1;
  }
  other.m_subFolders.GetAt(pos).m_bUnmatched = 0;
  self.m_bUnmatched = 0;
  return pos;
}

CFolder* PairSubFolder(const CItemRun& run, CFolder& counterpart, CFolder& sub, std::string_view rel) {
  const EIfAbsent ifAbsent = run.Prm().m_bDelSrc ? EIfAbsent::kAddPlaceholder : EIfAbsent::kLeaveUnmatched;
  const int pos = FindOrAddFolder(counterpart, sub, rel, ifAbsent);
  return pos < 0 ? nullptr : &counterpart.m_subFolders.GetAt(pos);
}

int ScanTree(CItemRun& run, CFolder& src, const CTreeScan& scan) {
  CTreeWalk walk(run, scan.visitor);
  // The root's state becomes kStateAll whatever it is handed.
  return walk.Walk(src, scan.counterpart, {.path = scan.path, .rel = "", .name = scan.name, .root = true}, 0);
}

}  // namespace ostrivane
