#pragma once
// A copy item: the texts the user enters, the option block, and the plain working
// texts a run fills in. The engine's own working state of a run (parsed masks, scanned
// trees, the result log, the generation bookkeeping) lives with the run, beside the
// item, and goes with it; nothing of a run is ever stored.
#include <cstdint>
#include <string>

#include "core/date_time.h"
#include "core/tt_array.h"
#include "settings/copy_prm.h"

namespace ostrivane {

struct CCopyDirInfo {
  // Working texts, set by the pre-run validation and the runner.
  std::string m_strSrc;       // resolved source folder, no trailing "/"
  std::string m_strSrcWork;   // folder actually read on the source side
  std::string m_strDst;       // resolved destination folder
  std::string m_strDstWork;   // folder actually written (a work folder when packing or keeping generations)
  std::string m_strPacWork;   // the archiver's work folder
  std::string m_strDiffWork;  // the generation store's work folder
  CDateTime m_dtRun;          // start time of the current run, the same for every item
  // 1 when this run's validation made the source folder: a folder just made holds
  // nothing, and no deletion may rest on it.
  int32_t m_bSrcCreated = 0;
  // Entered texts and options: what is saved.
  std::string m_strSrcDir;
  std::string m_strDstDir;
  std::string m_strCopyMask;
  std::string m_strNoCopyMask;
  std::string m_strIgnoreMask;
  CCopyPrm m_prm;
  // Never saved.
  int32_t m_nListKey = 0;    // key of the item's row in the list view
  int32_t m_nGroupNo = -1;   // settings-group number shown in the list view
  std::string m_strDiffNote; // generation comment entered for the current run

  // Empties the five entered texts, resets the options, forgets the group number.
  void ResetSettings();
  // Becomes a copy of item, then takes the two folder texts given (applying the
  // favourite or the defaults while the folders typed in the view stay).
  void CopyFrom(const CCopyDirInfo& item, const std::string& src, const std::string& dst);
  // Same three selection texts byte for byte and equal options; the folders play no part.
  bool SameSettings(const CCopyDirInfo& other) const;
  // Forgets what a run filled in.
  void ClearRunState();
};

}  // namespace ostrivane
