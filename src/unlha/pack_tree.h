#pragma once
// The entries to pack below a base folder: folders before what they hold, names in byte
// order, so the same tree always gives the same archive. Links are reported as links
// and never followed; FIFOs, sockets and devices are left out, as the copy leaves them.
#include <functional>
#include <string>
#include <vector>

#include "unlha/archiver_error.h"
#include "unlha/entry_meta.h"

namespace ostrivane::unlha {

struct CPackSelection {
  bool m_bRecurse = true;
  bool m_bKeepPaths = true;
  // Wildcard patterns match names (or paths, when they hold a "/"); other patterns name
  // a file or folder below the base, a folder with everything in it. None: every entry.
  std::vector<std::string> m_arrPatterns;
};

// Gets each entry with the handle of the folder it is in and its own name there, so a
// file is opened by name in that folder rather than by a path that could have changed.
using FPackVisit = std::function<bool(const CEntryMeta& meta, int folderFd, const std::string& name)>;

bool WalkPackTree(const std::string& base, const CPackSelection& selection, const FPackVisit& visit,
                  CArchiverError& error);

}  // namespace ostrivane::unlha
