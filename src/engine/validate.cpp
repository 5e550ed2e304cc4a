#include "engine/validate.h"

#include <utility>
#include <variant>

#include "core/forbidden_chars.h"
#include "core/lexical_path.h"
#include "core/str_format.h"
#include "core/text.h"
#include "core/try_err.h"
#include "core/tt_sort_array.h"
#include "engine/work_folder.h"
#include "platform/file_ops.h"
#include "platform/home_folder.h"
#include "settings/app_settings.h"
#include "settings/prm_fields.h"

namespace ostrivane {
namespace {

constexpr char kAskCreateSource[] =
    "指定のコピー元フォルダにはアクセスできません\n%s\n作成しますか？\n"
    "作成しないで処理を中断する場合は「いいえ」を押します";
constexpr char kSourceMissing[] = "指定のコピー元フォルダにはアクセスできません\n%s";
constexpr char kPacWorkFailed[] = "圧縮作業用フォルダが作成できません\n%s";
constexpr char kDiffWorkFailed[] = "世代管理用フォルダが作成できません\n%s";
constexpr char kWorkFailed[] = "作業用フォルダが作成できません\n%s";
constexpr char kArchivesCollide[] =
    "圧縮化で作成される圧縮ﾌｧｲﾙが同じ場所に同じ名前で重なっています\n"
    "他と重ならないように圧縮ﾌｧｲﾙ名を変えてください\n"
    "※（ｺﾋﾟｰ一覧）をまとめて１つにする場合の作成場所は１つめになります";
constexpr char kPackAllNeedsFirst[] =
    "（ｺﾋﾟｰ一覧）をまとめて１つにする場合は１つ目の設定を「圧縮する」に設定する必要があります";
// A dated destination name never matches its source name, so every source file would
// count as one the destination lacks and be deleted right after being copied.
constexpr char kNameDateWithDelSrc[] =
    "「ファイル名に日時を付けてコピー」と「コピー先に存在しないコピー元ファイルを削除する」は"
    "同時に設定できません\n%s";

// The same folder on both sides, or one inside the other where the other side's scan
// would reach it: a run would copy the destination into itself, or the deletion of
// one-side entries would take the other side away (a source inside the destination is
// a destination-only folder there).
constexpr char kFoldersOverlap[] =
    "ｺﾋﾟｰ元ﾌｫﾙﾀﾞとｺﾋﾟｰ先ﾌｫﾙﾀﾞが同じか、一方が他方の中にあります\n"
    "除外しない限り、ﾌｫﾙﾀﾞ同士を重ねることはできません\n%s\n%s";

// A run may start from any folder (a timer, a service), so a relative option folder
// would be a different folder at every start.
constexpr char kOptionFolderRelative[] = "%sは「/」で始まるフォルダで指定してください（「~/」「C:」はホームフォルダ）\n%s";

constexpr char kPacWorkPattern[] = "quopac@%d$fd";
constexpr char kPacAllWorkPattern[] = "quoallpac@%d$fd";
constexpr char kDiffWorkPattern[] = "quoDiff@%d$fd";
constexpr char kDstWorkPattern[] = "quobk@%d$fd";

[[noreturn]] void Fail(std::string message) { throw CTryErr(std::move(message), 0); }

std::string MakeWorkFolder(const std::string& base, const char* pattern, const char* failure,
                           CWorkFolders& folders) {  // throw CTryErr
  std::string path;
  if (!CreateWorkFolder(base, pattern, folders, path)) Fail(StrPrintf(failure, path.c_str()));
  return path;
}

void AskForSource(CCopyDirInfo& item, const CValidateEnv& env) {  // throw CTryErr
  // A source the user chose may be a link to a folder: "/." looks through it.
  if (PathKind(item.m_strSrc + "/.") == EPathKind::kFolder) return;
  // A test run changes nothing: the missing folder reads as empty, as a new one would.
  if (env.test) return;
  const EMsgAnswer answer = env.host.ShowMessage(StrPrintf(kAskCreateSource, item.m_strSrc.c_str()),
                                                 EMsgIcon::kQuestion, EMsgButtons::kYesNo);
  if (answer != EMsgAnswer::kYes) Fail(StrPrintf(kSourceMissing, item.m_strSrc.c_str()));
  // Whether it could be made shows when the run reads it. Made now, it holds nothing,
  // and nothing of the destination may be deleted against it.
  static_cast<void>(CreateFolderPath(item.m_strSrc, item.m_strSrc));
  item.m_bSrcCreated = 1;
}

void CheckFolderChars(EForbiddenField field, const std::string& folder) {  // throw CTryErr
  std::string message = CheckForbiddenChars(field, folder);
  if (!message.empty()) Fail(std::move(message));
}

// m_strSrc and m_strDst: the entered folders with their tokens replaced, as full paths.
void ResolveFolders(CCopyDirInfo& item, CValidateEnv& env) {  // throw CTryErr
  item.m_strSrc = item.m_strSrcDir;
  env.tokens.ExpandTokens(item.m_strSrc, {.src = item.m_strSrcDir, .dst = item.m_strDstDir, .fullPath = true});
  if (item.m_prm.m_bNameDate && item.m_prm.m_bDelSrc) {
    Fail(StrPrintf(kNameDateWithDelSrc, item.m_strSrc.c_str()));
  }
  AskForSource(item, env);
  item.m_strDst = item.m_strDstDir;
  env.tokens.ExpandTokens(item.m_strDst, {.src = item.m_strSrc, .dst = item.m_strDstDir, .fullPath = true});
  StripTrailingBackslash(item.m_strSrc);
  StripTrailingBackslash(item.m_strDst);
  CheckFolderChars(EForbiddenField::kSourceFolder, item.m_strSrc);
  CheckFolderChars(EForbiddenField::kDestFolder, item.m_strDst);
}

// The archiver's, the generation store's and the copy's work folders. The copy then
// fills m_strDstWork instead of the destination; packing and the generation store take
// it from there.
void MakeWorkFolders(CCopyDirInfo& item, int index, CValidateEnv& env) {  // throw CTryErr
  const CCopyPrm& prm = item.m_prm;
  std::string base;
  if (prm.m_bPack) {
    if (env.archiver == nullptr || !env.archiver->Available()) Fail(kArchiverMissing);
    base = WorkBase(prm.m_nPackWorkKind, prm.m_strPackWorkDir, env.settings);
    item.m_strPacWork = MakeWorkFolder(base, kPacWorkPattern, kPacWorkFailed, env.workFolders);
    if (index == 0 && prm.m_bPackAll) {
      env.packAllFolder = MakeWorkFolder(base, kPacAllWorkPattern, kPacWorkFailed, env.workFolders);
    }
  }
  if (prm.m_bDiff) {
    base = WorkBase(prm.m_nDiffWorkKind, prm.m_strDiffWorkDir, env.settings);
    item.m_strDiffWork = MakeWorkFolder(base, kDiffWorkPattern, kDiffWorkFailed, env.workFolders);
  }
  if (prm.m_bPack || prm.m_bDiff) {
    item.m_strDstWork = MakeWorkFolder(base, kDstWorkPattern, kWorkFailed, env.workFolders);
  }
}

// Moves the last component of the full path path onto the front of rel; false at the
// root, above which nothing lies.
bool StepUp(std::string& path, std::string& rel) {
  std::string parent = ParentPath(path);
  if (parent.empty()) return false;
  rel = JoinPath(LastComponent(path), rel);
  path = std::move(parent);
  return true;
}

// The path of inner below outer ("" when they are the same folder), found by identity:
// inner, its links followed, and each folder above it are compared with outer by
// device and inode, so a link or a second mount of the same folder is seen through.
// False when inner is neither outer nor inside it, or either cannot be resolved.
// A folder not made yet is placed by the nearest folder above it that exists.
bool RelativeBelow(const std::string& outer, const std::string& inner, std::string& rel) {
  CFileIdentity top;
  if (!IdentityOfPath(outer + "/.", top)) return false;
  std::string path = inner;
  rel.clear();
  while (!ResolvedPath(path, path)) {
    if (!StepUp(path, rel)) return false;
  }
  for (;;) {
    CFileIdentity here;
    if (IdentityOfPath(path + "/.", here) && SameIdentity(here, top)) return true;
    if (!StepUp(path, rel)) return false;
  }
}

// Whether the scan from the outer root would enter the folder rel below it, and handle
// what lies there: not when sub-folders are off, when the files to ignore leave out a
// folder on the way, or when the files to copy name folders and none on the way.
bool ScanReaches(const CCopyPrm& prm, const CItemMasks& masks, const std::string& rel) {
  if (rel.empty()) return true;
  if (!prm.m_bSubFolders) return false;
  std::string parent;
  bool selected = masks.m_mskCopy.m_folders.IsEmpty();
  size_t begin = 0;
  while (begin < rel.size()) {
    size_t end = rel.find('/', begin);
    if (end == std::string::npos) end = rel.size();
    const std::string name = rel.substr(begin, end - begin);
    if (masks.IsExcluded(parent, name, kFolderMasks)) return false;
    parent = JoinPath(parent, name);
    if (masks.MatchCopy(parent, "", kFolderMasks, 0, kMatchWhole)) selected = true;
    begin = end + 1;
  }
  // Mirroring reads every folder, selected or not: a nesting it would delete is refused.
  return selected || prm.m_bDelDst || prm.m_bDelSrc;
}

void CheckFoldersApart(const CCopyDirInfo& item, const CItemMasks& masks) {  // throw CTryErr
  std::string rel;
  const CCopyPrm& prm = item.m_prm;
  const bool overlap = (RelativeBelow(item.m_strSrc, item.m_strDst, rel) && ScanReaches(prm, masks, rel)) ||
                       (RelativeBelow(item.m_strDst, item.m_strSrc, rel) && ScanReaches(prm, masks, rel));
  if (overlap) Fail(StrPrintf(kFoldersOverlap, item.m_strSrc.c_str(), item.m_strDst.c_str()));
}

// The name the user knows an option folder by, and whether its use expands tokens (only
// the move-aside folder's does).
struct COptionFolder {
  std::string CCopyPrm::*text;
  const char* label;
  bool tokens;
};
constexpr COptionFolder kOptionFolders[] = {
    {&CCopyPrm::m_strMoveDir, "移動先フォルダ", true},
    {&CCopyPrm::m_strPackWorkDir, "圧縮作業用フォルダ", false},
    {&CCopyPrm::m_strDiffWorkDir, "世代管理用フォルダ", false},
    {&CCopyPrm::m_strLogDir, "ログの出力先フォルダ", false},
};

// Every option folder that the item's options use must be a full path or a form of the
// home folder; the move-aside folder may also begin with a token, which names a folder
// of the item's own.
// Whether the item's options use the folder text (the field table knows when a field
// matters).
bool InUse(const CCopyPrm& prm, std::string CCopyPrm::*text) {
  for (const TField<CCopyPrm>& field : CopyPrmFields()) {
    const auto* member = std::get_if<std::string CCopyPrm::*>(&field.member);
    if (member != nullptr && *member == text) return !field.mattersWhen || field.mattersWhen(prm);
  }
  return true;
}

void CheckOptionFolders(const CCopyPrm& prm) {  // throw CTryErr
  for (const COptionFolder& folder : kOptionFolders) {
    const std::string& text = prm.*folder.text;
    if (!InUse(prm, folder.text)) continue;
    if (!text.empty() && ((folder.tokens && text[0] == '<') || ExpandHomeFolder(text)[0] == '/')) continue;
    Fail(StrPrintf(kOptionFolderRelative, folder.label, text.c_str()));
  }
}

void PrepareItem(CCopyDirInfo& item, CItemMasks& masks, int index, CValidateEnv& env) {  // throw CTryErr
  CheckOptionFolders(item.m_prm);
  ResolveFolders(item, env);
  ParseItemMasks(item, env.tokens, env.settings.debOut_Mask ? env.trace : nullptr, masks);
  CheckFoldersApart(item, masks);
  item.m_strSrcWork = item.m_strSrc;
  item.m_strDstWork = item.m_strDst;
  MakeWorkFolders(item, index, env);
}

// True when two packing items would write archives of the same name into the same
// folder. The names are compared as patterns, before their date fields are filled in.
bool ArchivesCollide(const CCopyDirList& list) {
  TTStrSortSingleArrayI names;
  bool found = false;
  auto add = [&](const std::string& folder, const std::string& name) {
    bool taken = false;
    names.Add(JoinPath(folder, name), &taken);
    found = found || taken;
  };
  const CCopyDirInfo& first = list.m_items[0];
  for (int i = 0; i < list.m_items.GetSize() && !found; ++i) {
    const CCopyDirInfo& item = list.m_items[i];
    if (!item.m_prm.m_bPack) continue;
    // The one archive of the whole list, and every item's own archive with it, lie in
    // the first item's destination.
    const bool packAll = item.m_prm.m_bPackAll != 0;
    if (packAll && i == 0) add(first.m_strDst, item.m_prm.m_strPacAllName);
    add(packAll ? first.m_strDst : item.m_strDst, item.m_prm.m_strPacName);
  }
  return found;
}

// Whether an item asks for the whole-list archive (m_bPackAll) that the list does not
// set up. The whole-list pack folder is made for the first item only, when it packs
// with m_bPackAll on: an item packing into it needs that, and none may ask for it while
// the first item does not pack at all.
bool WholeListPackUnset(const CCopyDirList& list) {
  if (list.m_items.GetSize() == 0) return false;
  const CCopyPrm& first = list.m_items[0].m_prm;
  for (const CCopyDirInfo& item : list.m_items) {
    if (!item.m_prm.m_bPackAll) continue;
    if (!first.m_bPack || (item.m_prm.m_bPack && !first.m_bPackAll)) return true;
  }
  return false;
}

}  // namespace

int ValidateItem(CCopyDirInfo& item, CItemMasks& masks, int index, int /*count*/, CValidateEnv& env) {
  try {
    PrepareItem(item, masks, index, env);
  } catch (const CTryErr& failure) {
    failure.Show(env.host);
    return 0;
  }
  return 1;
}

int ValidateList(CCopyDirList& list, std::vector<CItemMasks>& masks, CValidateEnv& env) {
  const int count = list.m_items.GetSize();
  masks.clear();
  masks.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!ValidateItem(list.m_items[i], masks[static_cast<size_t>(i)], i, count, env)) return 0;
  }
  if (count > 0 && ArchivesCollide(list)) {
    env.host.ShowMessage(kArchivesCollide, EMsgIcon::kError, EMsgButtons::kOk);
    return 0;
  }
  if (WholeListPackUnset(list)) {
    env.host.ShowMessage(kPackAllNeedsFirst, EMsgIcon::kError, EMsgButtons::kOk);
    return 0;
  }
  return 1;
}

}  // namespace ostrivane
