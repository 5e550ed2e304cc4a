/*
 * Builds three constant tables that describe the stored fields of the option block, the copy item
 * and the copy list. A row ties a field's name and type to a pointer to the member, so one table
 * serves any object of its class and holds no values itself. Option rows can also carry a
 * condition that looks at the whole block to say whether the field counts in a comparison, and a
 * range for integers. The small helpers build option rows only; the other two tables fill theirs
 * in directly. Row order is document order, so moving a row changes the stored layout.
 */
#include "settings/prm_fields.h"

namespace ostrivane {
namespace {

using P = CCopyPrm;
using F = TField<P>;
constexpr EFieldType kInt = EFieldType::kInteger;
constexpr EFieldType kSw = EFieldType::kSwitch;
constexpr EFieldType kTxt = EFieldType::kText;
// Marks texts that hold a folder path; the program in m_strLogApp, the masks and the name texts
// stay kTxt.
constexpr EFieldType kDir = EFieldType::kFolder;
constexpr EFieldType kDt = EFieldType::kDateTime;

// When a dependent option matters for the settings comparison.
bool OthersIgnore(const P& p) { return p.m_bOthersIgnore != 0; }
// Any nonzero value counts as on, here and in the other switch conditions.
bool SubFolders(const P& p) { return p.m_bSubFolders != 0; }
bool NameDate(const P& p) { return p.m_bNameDate != 0; }
bool Move(const P& p) { return p.m_bMove != 0; }
bool Pack(const P& p) { return p.m_bPack != 0; }
// A row has room for one condition only, so a nested option must repeat its parent's. With m_bPack
// on and m_nPackWorkKind 2 the kind still matters but the folder does not; with m_bPack off
// neither does, even if the kind is 3.
bool PackWorkDir(const P& p) { return p.m_bPack && p.m_nPackWorkKind == 3; }
bool SkipOld(const P& p) { return p.m_bSkipOld != 0; }
bool SkipNew(const P& p) { return p.m_bSkipNew != 0; }
bool SkipSmall(const P& p) { return p.m_bSkipSmall != 0; }
bool SkipLarge(const P& p) { return p.m_bSkipLarge != 0; }
bool MoveAside(const P& p) { return p.m_nOverwriteMode == 3; }
// Tests the mode as well as the tick, because m_bMoveDated can stay set after the mode has
// changed: with mode 1 and the tick on, the six date parts are left out.
bool MoveDated(const P& p) { return p.m_nOverwriteMode == 3 && p.m_bMoveDated; }
bool DelDst(const P& p) { return p.m_bDelDst != 0; }
bool DelSrc(const P& p) { return p.m_bDelSrc != 0; }
bool SetAttr(const P& p) { return p.m_bSetAttr != 0; }
bool Diff(const P& p) { return p.m_bDiff != 0; }
bool DiffWorkDir(const P& p) { return p.m_bDiff && p.m_nDiffWorkKind == 3; }
bool Log(const P& p) { return p.m_bLog != 0; }
// Place 3 is the only one that uses m_strLogDir, so a folder left over from an earlier choice
// makes no difference under places 1, 2 and 4.
bool LogDir(const P& p) { return p.m_bLog && p.m_nLogPlace == 3; }
// m_bLogOpen itself matters only while m_bLog is on, so a leftover tick must not bring m_strLogApp
// into the comparison.
bool LogApp(const P& p) { return p.m_bLog && p.m_bLogOpen; }

// The null condition means the field matters whatever the other options are. The range is not
// among these six values; Ranged sets it afterwards.
F Always(const char* name, EFieldType type, F::Member member, int since = 0) {
  return F{name, type, member, since, false, nullptr};
}
// The condition is a plain function pointer, so it can depend only on the block it is given, not
// on captured state.
F When(const char* name, EFieldType type, F::Member member, bool (*matters)(const P&), int since = 0) {
  return F{name, type, member, since, false, matters};
}
// The true flag is what sets these rows apart: the field keeps its row, and with it its place in
// the document order, but is left out of the comparison. There is no since argument, so it is 0.
F Never(const char* name, EFieldType type, F::Member member) { return F{name, type, member, 0, true, nullptr}; }

// An integer option with the values its options page offers.
F Ranged(F field, CIntRange range) {
  // Works on its own copy of the row and returns it, so it can wrap Always or When inside the
  // table. The last number of a SpanRange stands in for values outside the span: m_nDiffCount with
  // 1 to 999 and 3 takes 0 or 1000 as 3.
  field.range = range;
  return field;
}

// A three-way choice stored as 1, 2, 3; the page shows any other value as the first.
constexpr CIntRange kChoiceOf3 = SpanRange(1, 3, 1);
// The attribute bits a skip mask can hold: hidden and system.
constexpr CIntRange kSkipBits = BitsRange(0x0C);
// The attribute bits of m_nSetAttr: read-only, hidden, system and archive, each either
// to be set or, shifted left by 8, to be left as it is.
constexpr CIntRange kSetBits = BitsRange(0x4E4E);
// A size threshold as its page takes it.
constexpr CIntRange kSizeSpan = SpanRange(0, 1000000, 0);

}  // namespace

const std::vector<TField<CCopyPrm>>& CopyPrmFields() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. Initialisation of a local static is thread-safe, and the const vector does not
  // change afterwards.
  static const std::vector<F> fields = {
      // The page shows any other value as its last choice, no comparison (0).
      Ranged(Always("m_nDateMode", kInt, &P::m_nDateMode), SpanRange(0, 3, 0)),
      Always("m_bOnlyExist", kSw, &P::m_bOnlyExist),
      Always("m_bOnlyNotExist", kSw, &P::m_bOnlyNotExist),
      Always("m_bOthersIgnore", kSw, &P::m_bOthersIgnore),
      When("m_bSubOfCopied", kSw, &P::m_bSubOfCopied, OthersIgnore, 9),
      Always("m_bSkipTopFiles", kSw, &P::m_bSkipTopFiles, 8),
      Always("m_bSubFolders", kSw, &P::m_bSubFolders),
      When("m_bEmptyFolders", kSw, &P::m_bEmptyFolders, SubFolders),
      When("m_bFlat", kSw, &P::m_bFlat, SubFolders),
      When("m_bFoldersOnly", kSw, &P::m_bFoldersOnly, SubFolders),
      Always("m_bUpper", kSw, &P::m_bUpper),
      Always("m_bSizeDiff", kSw, &P::m_bSizeDiff),
      Always("m_bNameDate", kSw, &P::m_bNameDate),
      When("m_bNameY", kSw, &P::m_bNameY, NameDate),
      When("m_bNameM", kSw, &P::m_bNameM, NameDate),
      When("m_bNameD", kSw, &P::m_bNameD, NameDate),
      When("m_bNameH", kSw, &P::m_bNameH, NameDate),
      When("m_bNameMin", kSw, &P::m_bNameMin, NameDate),
      When("m_bNameS", kSw, &P::m_bNameS, NameDate),
      Always("m_bVerify", kSw, &P::m_bVerify),
      Always("m_bTwoSec", kSw, &P::m_bTwoSec),
      Always("m_bMove", kSw, &P::m_bMove),
      When("m_bMoveKeepDirs", kSw, &P::m_bMoveKeepDirs, Move),
      Always("m_bPack", kSw, &P::m_bPack),
      When("m_bPackAll", kSw, &P::m_bPackAll, Pack),
      Ranged(When("m_nPackWorkKind", kInt, &P::m_nPackWorkKind, Pack), kChoiceOf3),
      When("m_strPackWorkDir", kDir, &P::m_strPackWorkDir, PackWorkDir),
      Never("m_strPacName", kTxt, &P::m_strPacName),
      Never("m_strPacAllName", kTxt, &P::m_strPacAllName),
      When("m_bAskPacName", kSw, &P::m_bAskPacName, Pack),
      Always("m_bSkipOld", kSw, &P::m_bSkipOld),
      When("m_dtOld", kDt, &P::m_dtOld, SkipOld),
      Always("m_bSkipNew", kSw, &P::m_bSkipNew),
      When("m_dtNew", kDt, &P::m_dtNew, SkipNew),
      Always("m_bSkipSmall", kSw, &P::m_bSkipSmall),
      Ranged(When("m_nSmallSize", kInt, &P::m_nSmallSize, SkipSmall), kSizeSpan),
      Always("m_bSkipLarge", kSw, &P::m_bSkipLarge),
      Ranged(When("m_nLargeSize", kInt, &P::m_nLargeSize, SkipLarge), kSizeSpan),
      Always("m_bConfirmOverwrite", kSw, &P::m_bConfirmOverwrite),
      Always("m_bSafeOverwrite", kSw, &P::m_bSafeOverwrite),
      Ranged(Always("m_nOverwriteMode", kInt, &P::m_nOverwriteMode), kChoiceOf3),
      When("m_strMoveDir", kDir, &P::m_strMoveDir, MoveAside),
      When("m_bMoveDated", kSw, &P::m_bMoveDated, MoveAside),
      When("m_bMoveY", kSw, &P::m_bMoveY, MoveDated),
      When("m_bMoveM", kSw, &P::m_bMoveM, MoveDated),
      When("m_bMoveD", kSw, &P::m_bMoveD, MoveDated),
      When("m_bMoveH", kSw, &P::m_bMoveH, MoveDated),
      When("m_bMoveMin", kSw, &P::m_bMoveMin, MoveDated),
      When("m_bMoveS", kSw, &P::m_bMoveS, MoveDated),
      Always("m_bConfirmDelete", kSw, &P::m_bConfirmDelete),
      Always("m_bDelDst", kSw, &P::m_bDelDst),
      When("m_bDelDstFirst", kSw, &P::m_bDelDstFirst, DelDst),
      Always("m_bDelSrc", kSw, &P::m_bDelSrc),
      When("m_bDelSrcFirst", kSw, &P::m_bDelSrcFirst, DelSrc),
      Ranged(Always("m_nDelSkipAttr", kInt, &P::m_nDelSkipAttr), kSkipBits),
      Ranged(Always("m_nCopySkipAttr", kInt, &P::m_nCopySkipAttr), kSkipBits),
      Always("m_bSetAttr", kSw, &P::m_bSetAttr),
      Ranged(When("m_nSetAttr", kInt, &P::m_nSetAttr, SetAttr), kSetBits),
      Always("m_bDiff", kSw, &P::m_bDiff),
      Ranged(When("m_nDiffCount", kInt, &P::m_nDiffCount, Diff), SpanRange(1, 999, 3)),
      Ranged(When("m_nDiffWorkKind", kInt, &P::m_nDiffWorkKind, Diff), kChoiceOf3),
      When("m_strDiffWorkDir", kDir, &P::m_strDiffWorkDir, DiffWorkDir),
      Ranged(Always("m_nErrorMode", kInt, &P::m_nErrorMode), kChoiceOf3),
      Always("m_bLog", kSw, &P::m_bLog),
      // The page shows any other value as its first choice, the source folder (2).
      Ranged(When("m_nLogPlace", kInt, &P::m_nLogPlace, Log), SpanRange(1, 4, 2)),
      When("m_strLogDir", kDir, &P::m_strLogDir, LogDir),
      When("m_bLogOpen", kSw, &P::m_bLogOpen, Log),
      When("m_strLogApp", kTxt, &P::m_strLogApp, LogApp),
      When("m_strLogName", kTxt, &P::m_strLogName, Log),
      Ranged(When("m_nLogMode", kInt, &P::m_nLogMode, Log), SpanRange(1, 2, 1)),
  };
  return fields;
}

const std::vector<TField<CCopyDirInfo>>& CopyItemTextFields() {
  using I = CCopyDirInfo;
  // Always and When return rows for CCopyPrm and do not fit here. Values left out of the braces,
  // the condition among them, take their defaults.
  static const std::vector<TField<I>> fields = {
      {"m_strDstDir", kDir, &I::m_strDstDir},
      {"m_strSrcDir", kDir, &I::m_strSrcDir},
      {"m_strCopyMask", kTxt, &I::m_strCopyMask},
      {"m_strNoCopyMask", kTxt, &I::m_strNoCopyMask},
      {"m_strIgnoreMask", kTxt, &I::m_strIgnoreMask},
  };
  return fields;
}

const std::vector<TField<CCopyDirList>>& CopyListFields() {
  using L = CCopyDirList;
  // The fourth value, 7, takes the place that Always and When fill with since.
  static const std::vector<TField<L>> fields = {
      {"m_bSound", kSw, &L::m_bSound, 7},
      {"m_bSpeaker", kSw, &L::m_bSpeaker, 7},
      {"m_strWavFile", kTxt, &L::m_strWavFile, 7},
      {"m_bNetSend", kSw, &L::m_bNetSend, 7},
      {"m_strNetTo", kTxt, &L::m_strNetTo, 7},
      {"m_strNetMsg", kTxt, &L::m_strNetMsg, 7},
  };
  return fields;
}

}  // namespace ostrivane
