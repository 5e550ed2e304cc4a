#pragma once
// The option block of a copy item: every setting of the eleven tab pages, in the order
// in which the settings document stores them. The defaults are the member
// initialisers; the field table (prm_fields.h) describes every field once for storing,
// comparing, showing and editing.
#include <cstdint>
#include <string>

#include "core/date_time.h"
#include "settings/plugin_selection.h"

namespace ostrivane {

struct CCopyPrm {
  // 一般 (general)
  int32_t m_nDateMode = 1;  // 1 newer only, 2 older only, 3 different, 0 always
  int32_t m_bOnlyExist = 0;
  int32_t m_bOnlyNotExist = 0;
  int32_t m_bOthersIgnore = 0;
  int32_t m_bSubOfCopied = 1;
  int32_t m_bSkipTopFiles = 0;
  int32_t m_bSubFolders = 1;
  int32_t m_bEmptyFolders = 1;
  int32_t m_bFlat = 0;
  int32_t m_bFoldersOnly = 0;
  // 拡張１ (extension 1)
  int32_t m_bUpper = 0;
  int32_t m_bSizeDiff = 0;
  int32_t m_bNameDate = 0;
  int32_t m_bNameY = 1;
  int32_t m_bNameM = 1;
  int32_t m_bNameD = 1;
  int32_t m_bNameH = 0;
  int32_t m_bNameMin = 0;
  int32_t m_bNameS = 0;
  int32_t m_bVerify = 0;
  int32_t m_bTwoSec = 1;
  int32_t m_bMove = 0;
  int32_t m_bMoveKeepDirs = 0;
  // 圧縮 (compression)
  int32_t m_bPack = 0;
  int32_t m_bPackAll = 0;
  int32_t m_nPackWorkKind = 1;  // 1 temporary folder, 2 settings folder, 3 m_strPackWorkDir
  std::string m_strPackWorkDir = "C:";
  std::string m_strPacName = "pac_%Y%m%d";
  std::string m_strPacAllName = "pacall_%Y%m%d";
  int32_t m_bAskPacName = 1;
  // 拡張２ (extension 2)
  int32_t m_bSkipOld = 0;
  CDateTime m_dtOld = CDateTime::FromParts(2001, 1, 1, 1, 1, 0);
  int32_t m_bSkipNew = 0;
  CDateTime m_dtNew = CDateTime::FromParts(2001, 1, 1, 1, 1, 0);
  int32_t m_bSkipSmall = 0;
  int32_t m_nSmallSize = 0;
  int32_t m_bSkipLarge = 0;
  int32_t m_nLargeSize = 0;
  // 上書 (overwrite)
  int32_t m_bConfirmOverwrite = 1;
  int32_t m_bSafeOverwrite = 1;
  int32_t m_nOverwriteMode = 1;  // 1 overwrite, 2 trash first, 3 move to m_strMoveDir first
  std::string m_strMoveDir = "C:";
  int32_t m_bMoveDated = 0;
  int32_t m_bMoveY = 1;
  int32_t m_bMoveM = 1;
  int32_t m_bMoveD = 1;
  int32_t m_bMoveH = 0;
  int32_t m_bMoveMin = 0;
  int32_t m_bMoveS = 0;
  // 削除 (delete)
  int32_t m_bConfirmDelete = 1;
  int32_t m_bDelDst = 0;
  int32_t m_bDelDstFirst = 0;
  int32_t m_bDelSrc = 0;
  int32_t m_bDelSrcFirst = 0;
  int32_t m_nDelSkipAttr = 0;
  // 属性 (attributes)
  int32_t m_nCopySkipAttr = 0;
  int32_t m_bSetAttr = 0;
  int32_t m_nSetAttr = 0x4E00;
  // 世代管理 (generations)
  int32_t m_bDiff = 0;
  int32_t m_nDiffCount = 3;
  int32_t m_nDiffWorkKind = 1;
  std::string m_strDiffWorkDir = "C:";
  // エラー (errors)
  int32_t m_nErrorMode = 1;  // 1 ask, 2 skip, 3 stop
  // ログ (log)
  int32_t m_bLog = 1;
  int32_t m_nLogPlace = 4;  // 1 destination, 2 source, 3 m_strLogDir, 4 settings folder
  std::string m_strLogDir = "C:";
  int32_t m_bLogOpen = 1;
  std::string m_strLogApp = "notepad";
  std::string m_strLogName = "osv@log.txt";
  int32_t m_nLogMode = 1;  // 1 new, 2 append
  // プラグイン (plug-ins), in calling order
  CPginList m_pgin;

  // Every field back to its default; the plug-in selections emptied.
  void SetDefaults();
  // True when the two blocks give the same behaviour: the fields that always matter are
  // compared, the others only where the options they depend on make them matter.
  bool Equals(const CCopyPrm& other) const;
};

}  // namespace ostrivane
