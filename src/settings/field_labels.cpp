/*
 * Holds a table that ties a setting's member name to the page and control that show it, the
 * Japanese text beside it, an English summary and, where the value is one of a few, the meaning of
 * each value. Small helpers build the rows, one function per page or group of pages appends them,
 * and BuildTable runs those functions in turn. FieldLabels builds the table at its first call and
 * keeps it, and FindFieldLabel searches it by name. Names and summaries are plain strings, so
 * renaming a member elsewhere does not change them: they have to be edited here by hand.
 */
#include "settings/field_labels.h"

namespace ostrivane {
namespace {

using P = EFieldPage;
using C = EFieldControl;
using L = CFieldLabel;

// A check box needs no list of choices: its label says what the ticked state means.
L Box(const char* name, P page, const char* label, const char* summary) {
  return L{name, page, C::kCheckBox, label, summary, {}};
}
L Edit(const char* name, P page, const char* label, const char* summary) {
  return L{name, page, C::kEdit, label, summary, {}};
}
// The page is fixed because both date limits, m_dtOld and m_dtNew, are on the second extension
// page.
L Dates(const char* name, const char* label, const char* summary) {
  return L{name, P::kExtended2, C::kDateEdits, label, summary, {}};
}
// Choices are keyed by the stored value, not by their position: m_nLogPlace lists 2, 1, 4, 3. Look
// a choice up by its number and never use the number as an index. The label may be null when the
// group has no caption of its own.
L Radios(const char* name, P page, const char* label, const char* summary, std::vector<CFieldChoice> choices) {
  return L{name, page, C::kRadioButtons, label, summary, std::move(choices)};
}
// For values without a page or a control. The label is null, so a reader of the table must test it
// before using it as text.
L Internal(const char* name, const char* summary) { return L{name, P::kNone, C::kNone, nullptr, summary, {}}; }

// The three places a work folder can be made in, as the work folder choice names them.
const std::vector<CFieldChoice> kWorkFolderChoices = {
    {1, "ウインドウズの作業フォルダ"}, {2, "このソフトがあるフォルダ"}, {3, "指定のフォルダ"}};

// The six boxes that pick the parts of a date-time name, on two pages.
struct CNamePart {
  const char* suffix;
  const char* label;
  const char* word;
};
// The position links a part with the names and summaries given to AddNameParts: index 4 is the
// minute, for m_bNameMin as well as m_bMoveMin. Changing the order here alone would put labels on
// the wrong fields.
constexpr CNamePart kNameParts[] = {{"Y", "年", "year"},  {"M", "月", "month"},    {"D", "日", "day"},
                                    {"H", "時", "hour"},  {"Min", "分", "minute"}, {"S", "秒", "second"}};

// Both arrays must name all six parts in the order of kNameParts. A longer list does not compile,
// but a shorter one does and leaves null pointers in the last rows, which FindFieldLabel would
// then compare as text.
void AddNameParts(std::vector<L>& table, P page, const char* const (&names)[6], const char* const (&summaries)[6]) {
  for (int i = 0; i < 6; ++i) table.push_back(Box(names[i], page, kNameParts[i].label, summaries[i]));
}

// The five entered texts of a copy item, destination first. They lie outside the tab pages, so
// FieldPageCaption gives null for their page.
void AddMainView(std::vector<L>& t) {
  t.push_back(Edit("m_strDstDir", P::kMainView, "コピー先",
                   "The destination folder as entered; its tokens (<...>) are expanded when a run starts."));
  t.push_back(Edit("m_strSrcDir", P::kMainView, "コピー元",
                   "The source folder as entered; its tokens (<...>) are expanded when a run starts."));
  t.push_back(Edit("m_strCopyMask", P::kMainView, "コピーするファイル",
                   "Masks of the files and folders to copy, separated by blanks or \";\"; empty copies every file."));
  // Differs from the ignore masks below in that these files still count as present when the two
  // sides are compared, while ignored ones are not seen at all.
  t.push_back(Edit("m_strNoCopyMask", P::kMainView, "コピーしないファイル",
                   "Masks of files that are never copied; they are still read and take part in the comparison."));
  t.push_back(Edit("m_strIgnoreMask", P::kMainView, "無視するファイル",
                   "Masks of files and folders that are never read, so neither copied nor deleted on either side."));
}

void AddGeneral(std::vector<L>& t) {
  // Zero is a real choice here (always copy) and is listed last, so a lookup must not take 0 for
  // "nothing chosen".
  t.push_back(Radios("m_nDateMode", P::kGeneral, "比較方法（ファイル日付の比較）",
                     "How the last-write times decide a copy: 1 the source is newer, 2 the source is older, "
                     "3 the times differ, 0 always copy.",
                     {{1, "日付の新しいファイのみコピー"},
                      {2, "日付の古いファイのみコピー"},
                      {3, "新しい、古いに関係なく日付が違えばコピーする"},
                      {0, "比較はしない、無条件でコピーする"}}));
  t.push_back(Box("m_bOnlyExist", P::kGeneral, "コピー先に存在するファイルのみコピー",
                  "Copy only files that already exist in the destination."));
  t.push_back(Box("m_bOnlyNotExist", P::kGeneral, "コピー先に存在しないファイルのみコピー",
                  "Copy only files that do not exist in the destination yet."));
  t.push_back(Box("m_bOthersIgnore", P::kGeneral,
                  "「コピーするファイル」で指定したファイル以外は「無視するファイル」として処理する",
                  "Every file the files to copy do not name is treated as a file to ignore."));
  // Works together with m_bOthersIgnore above: that option ignores whatever the copy masks do not
  // name, and this one, on by default, exempts sub-folders from it.
  t.push_back(Box("m_bSubOfCopied", P::kGeneral,
                  "コピーされるフォルダのサブフォルダは明示的に「無視するファイル」に指定しない限りコピーの対象とする",
                  "With m_bOthersIgnore: every sub-folder is taken unless the files to ignore name it."));
  t.push_back(Box("m_bSkipTopFiles", P::kGeneral, "コピー元フォルダにあるファイルは無視する（サブフォルダ以降のコピーを行う）",
                  "Ignore the files lying directly in the source folder; only its sub-folders are copied."));
  t.push_back(Box("m_bSubFolders", P::kGeneral, "サブフォルダもコピー", "Copy the sub-folders of the source folder too."));
  t.push_back(Box("m_bEmptyFolders", P::kGeneral, "空フォルダもコピー",
                  "Create destination folders also for source folders that hold no file."));
  t.push_back(Box("m_bFlat", P::kGeneral, "コピー先にフォルダは作成しない(一箇所にコピーする）",
                  "Create no folders in the destination: every file goes into the destination folder itself."));
  t.push_back(Box("m_bFoldersOnly", P::kGeneral, "フォルダを作成するだけでファイルはコピーしない",
                  "Create the folder structure only; the files below the source folder are not copied."));
}

// The six date parts follow m_bNameDate because they shape the prefix which that box turns on.
void AddExtended1(std::vector<L>& t) {
  t.push_back(Box("m_bUpper", P::kExtended1, "大文字でコピーする", "Write destination names in upper case (a to z only)."));
  t.push_back(Box("m_bSizeDiff", P::kExtended1, "ファイルサイズが違う場合は無条件にコピー",
                  "Copy a file whose size differs from the destination file's, whatever the times say."));
  t.push_back(Box("m_bNameDate", P::kExtended1, "ファイル名に日時を付けてコピー",
                  "Put the run's date-time and \"_\" before every destination file name."));
  // By the defaults in CCopyPrm, year, month and day are on while hour, minute and second are off.
  AddNameParts(t, P::kExtended1, {"m_bNameY", "m_bNameM", "m_bNameD", "m_bNameH", "m_bNameMin", "m_bNameS"},
               {"The year in the date-time before destination file names.",
                "The month in the date-time before destination file names.",
                "The day in the date-time before destination file names.",
                "The hour in the date-time before destination file names.",
                "The minute in the date-time before destination file names.",
                "The second in the date-time before destination file names."});
  t.push_back(Box("m_bVerify", P::kExtended1, "コピー後、正常にコピーされたかを確認する",
                  "Read both files again after each copy and compare them."));
  // FAT file systems keep last-write times in steps of two seconds, so an unchanged copy there can
  // differ slightly from its source. With this on, a difference of 2 seconds is equal and one of 3
  // seconds is not.
  t.push_back(Box("m_bTwoSec", P::kExtended1, "日付チェックで２秒以内の差を同一と見なす",
                  "Last-write times that differ by at most 2 seconds count as equal."));
  t.push_back(Box("m_bMove", P::kExtended1, "コピーではなく移動させる", "Move: delete each source file once it is copied."));
  t.push_back(Box("m_bMoveKeepDirs", P::kExtended1, "ファイルは移動させるがフォルダは残す",
                  "Stored and compared with the other settings; a run does not read it."));
}

// The work folder rows are written out in full because no helper makes a row for the work folder
// dialog.
void AddPack(std::vector<L>& t) {
  t.push_back(Box("m_bPack", P::kPack, "圧縮する（１つのファイルに圧縮、UnLha32.dll を利用）",
                  "Keep the destination as one LZH archive instead of a folder of files."));
  t.push_back(Box("m_bPackAll", P::kPack,
                  "全ての設定（コピー一覧）をまとめて１つにする\n圧縮ﾌｧｲﾙは（コピー一覧）の１つめのｺﾋﾟｰ先に作成されます",
                  "One archive for the whole copy list, made in the first item's destination."));
  // Takes a copy of the shared choices, which the generations page uses too, so a change to those
  // texts shows on both pages.
  t.push_back(L{"m_nPackWorkKind", P::kPack, C::kWorkFolderDialog, "作業フォルダ",
                "Where the archiver's work folders are made: 1 the temporary folder ($TMPDIR, else /tmp), "
                "2 the settings folder, 3 m_strPackWorkDir.",
                kWorkFolderChoices});
  // Only the chosen number 3 brings this folder into use, and it is edited in the same dialog as
  // the kind above, hence the same control.
  t.push_back(L{"m_strPackWorkDir", P::kPack, C::kWorkFolderDialog, "指定のフォルダ",
                "The folder for work folder kind 3 (C: stands for the home folder).", {}});
  // The default pattern pac_%Y%m%d gives "pac_", eight digits for year, month and day, and then
  // the appended ".LZH". The pattern itself should therefore not carry the extension.
  t.push_back(Edit("m_strPacName", P::kPack, "圧縮ファイル名：",
                   "The archive's name, a strftime pattern of the run's date-time; \".LZH\" is appended."));
  t.push_back(Edit("m_strPacAllName", P::kPack, "圧縮ファイル名（全てを１つにする場合）：",
                   "The name pattern of the whole-list archive; \".LZH\" is appended."));
  t.push_back(Box("m_bAskPacName", P::kPack, "圧縮ファイル名は実行時に問い合わせする",
                  "Ask for the archive names when a run starts."));
}

// Each limit consists of a box that turns it on and a value. The two rows share one constant as
// their label because a single text on the page covers both.
void AddExtended2(std::vector<L>& t) {
  constexpr const char* kOld = "指定日付以内の古いファイルはコピーしない";
  constexpr const char* kNew = "指定日付以上の新しいファイルはコピーしない";
  constexpr const char* kSmall = "指定サイズ以下のﾌｧｲﾙはコピーしない";
  constexpr const char* kLarge = "指定サイズ以上のファイルはコピーしない";
  t.push_back(Box("m_bSkipOld", P::kExtended2, kOld, "Do not copy files last written at or before m_dtOld."));
  t.push_back(Dates("m_dtOld", kOld, "The local date-time for m_bSkipOld."));
  t.push_back(Box("m_bSkipNew", P::kExtended2, kNew, "Do not copy files last written at or after m_dtNew."));
  t.push_back(Dates("m_dtNew", kNew, "The local date-time for m_bSkipNew."));
  t.push_back(Box("m_bSkipSmall", P::kExtended2, kSmall, "Do not copy files whose size is at most m_nSmallSize."));
  t.push_back(Edit("m_nSmallSize", P::kExtended2, kSmall,
                   "The size for m_bSkipSmall; the page says KByte, a run compares the number with the size in bytes."));
  // Both size limits include the number itself. With 100 as the small limit and 200 as the large
  // one, sizes 101 to 199 remain; if the small limit reaches the large one, no size passes.
  t.push_back(Box("m_bSkipLarge", P::kExtended2, kLarge, "Do not copy files whose size is at least m_nLargeSize."));
  t.push_back(Edit("m_nLargeSize", P::kExtended2, kLarge,
                   "The size for m_bSkipLarge; the page says KByte, a run compares the number with the size in bytes."));
}

void AddOverwrite(std::vector<L>& t) {
  // Serves as the text of choice 3 and as the label of m_strMoveDir, the folder which that choice
  // needs.
  constexpr const char* kMoveAside = "上書きする前に指定のフォルダへ移動させる （スピードは遅くなります）";
  t.push_back(Box("m_bConfirmOverwrite", P::kOverwrite, "上書きする前に確認メッセージを表示",
                  "Ask before a destination file is overwritten."));
  t.push_back(Box("m_bSafeOverwrite", P::kOverwrite,
                  "ｺﾋﾟｰが成功してからｺﾋﾟｰ先のﾌｧｲﾙを削除（ｺﾋﾟｰ失敗時の対策としてｺﾋﾟｰ先ﾌｧｲﾙ名を一時的に変更しﾊﾞｯｸｱｯﾌﾟしておく）",
                  "Rename the destination file aside and delete it only once the copy has succeeded."));
  // The null label means that the group has no caption; the text of each button has to speak for
  // itself.
  t.push_back(Radios("m_nOverwriteMode", P::kOverwrite, nullptr,
                     "What becomes of a destination file before it is overwritten: 1 nothing, 2 it goes to the "
                     "trash, 3 it is moved into m_strMoveDir.",
                     {{1, "そのまま上書きする"}, {2, "上書きする前にゴミ箱へ移動させる"}, {3, kMoveAside}}));
  t.push_back(Edit("m_strMoveDir", P::kOverwrite, kMoveAside,
                   "The folder that overwritten files are moved into under mode 3; it may hold tokens."));
  t.push_back(Box("m_bMoveDated", P::kOverwrite, "日時フォルダを自動作成し、その中に移動させる",
                  "Under mode 3, move them into a new sub-folder named by the run's date-time."));
  // The same six parts as on the first extension page but separate fields, so the folder name and
  // the file prefix can use different parts.
  AddNameParts(t, P::kOverwrite, {"m_bMoveY", "m_bMoveM", "m_bMoveD", "m_bMoveH", "m_bMoveMin", "m_bMoveS"},
               {"The year in the name of the date-time folder.", "The month in the name of the date-time folder.",
                "The day in the name of the date-time folder.", "The hour in the name of the date-time folder.",
                "The minute in the name of the date-time folder.",
                "The second in the name of the date-time folder."});
}

// Fills two pages, delete and attributes, which share the skip boxes and their bit values.
void AddDeleteAndAttributes(std::vector<L>& t) {
  t.push_back(Box("m_bConfirmDelete", P::kDelete, "削除する前に確認メッセージを表示",
                  "Ask before a file or folder is deleted."));
  t.push_back(Box("m_bDelDst", P::kDelete, "コピー元に存在しないコピー先ファイルを削除する",
                  "Delete destination files and folders that the source does not have (a mirror)."));
  // Changes only the moment of the deletions that m_bDelDst asks for; it asks for none itself.
  t.push_back(Box("m_bDelDstFirst", P::kDelete, "コピー先ファイルを削除してからコピーを開始する",
                  "Make those deletions before the files of each folder are copied, not after."));
  t.push_back(Box("m_bDelSrc", P::kDelete, "コピー先に存在しないコピー元ファイルを削除する",
                  "Delete source files and folders that the destination does not have."));
  t.push_back(Box("m_bDelSrcFirst", P::kDelete, "コピー元ファイルを削除してからコピーを開始する",
                  "Make those deletions before copying, not after."));
  // The boxes say "delete these too", while the stored bits say "skip these", so a bit is set when
  // its box is unticked, as the notes record. The value 4 keeps hidden files, 12 keeps both kinds,
  // and the default 0 means both boxes are ticked.
  t.push_back(L{"m_nDelSkipAttr", P::kDelete, C::kSkipBoxes, nullptr,
                "Files never deleted: 4 hidden (a name beginning with \".\"), 8 system (never the case here).",
                {{4, "不可視ファイルも削除する", "unticked"}, {8, "システムファイルも削除する", "unticked"}}});
  // The same inverted bits as for m_nDelSkipAttr, here deciding what is copied. The two masks are
  // separate fields, so a hidden file can be copied and still be protected from deletion.
  t.push_back(L{"m_nCopySkipAttr", P::kAttributes, C::kSkipBoxes, "ファイル属性",
                "Files never copied: 4 hidden (a name beginning with \".\"), 8 system (never the case here).",
                {{4, "不可視ファイルもコピー", "unticked"}, {8, "システムファイルもコピー", "unticked"}}});
  t.push_back(Box("m_bSetAttr", P::kAttributes, "コピー後のファイル属性を指定",
                  "Set the attributes of every copied file as m_nSetAttr says."));
  // Each attribute has two entries, one for its ticked bit and one for its grey bit, which is the
  // same bit shifted by 8: 0x2 becomes 0x200. The unticked state has no entry, since it is the
  // absence of both. The default 0x4E00 is 0x4000 + 0x800 + 0x400 + 0x200, so all four boxes start
  // grey and leave the attributes alone.
  t.push_back(L{"m_nSetAttr", P::kAttributes, C::kThreeStateBoxes, nullptr,
                "Per attribute its bit turns it on, the bit shifted left by 8 leaves it, neither turns it off; "
                "here only read-only has an effect.",
                {{0x2, "読み取り専用", "ticked"}, {0x200, "読み取り専用", "grey"},
                 {0x4, "隠しファイル", "ticked"}, {0x400, "隠しファイル", "grey"},
                 {0x40, "アーカイブ", "ticked"}, {0x4000, "アーカイブ", "grey"},
                 {0x8, "システム", "ticked"}, {0x800, "システム", "grey"}}});
}

void AddGenerationsAndErrors(std::vector<L>& t) {
  t.push_back(Box("m_bDiff", P::kGenerations, "世代管理を行う",
                  "Keep the destination as numbered generations, so that earlier states can be restored."));
  // With the default of 3, a fourth generation makes the two oldest become one, which brings the
  // number back to 3.
  t.push_back(Edit("m_nDiffCount", P::kGenerations, "世代数",
                   "Generations kept; when there would be more, the two oldest are merged."));
  // Uses the choices of the archive's work folder, but with radio buttons on the page itself, so
  // the folder for kind 3 below is an ordinary edit field.
  t.push_back(Radios("m_nDiffWorkKind", P::kGenerations, "作業フォルダ",
                     "Where the generation work folders are made: 1 the temporary folder ($TMPDIR, else /tmp), "
                     "2 the settings folder, 3 m_strDiffWorkDir.",
                     kWorkFolderChoices));
  t.push_back(Edit("m_strDiffWorkDir", P::kGenerations, "指定のフォルダ",
                   "The folder for work folder kind 3 (C: stands for the home folder)."));
  t.push_back(Radios("m_nErrorMode", P::kErrors, nullptr,
                     "What a failure does: 1 ask, 2 skip the file and go on, 3 stop the run.",
                     {{1, "エラー発生時にはメッセージを出す"},
                      {2, "エラー発生時には自動でスキップ、次へ進む"},
                      {3, "エラー発生時にはその時点で終了する"}}));
}

// Several rows share their text with a neighbour because one line on the page covers both the
// option and the field belonging to it.
void AddLog(std::vector<L>& t) {
  constexpr const char* kOpen =
      "ログを指定のアプリケーションで開く　（何も指定しない（空入力）の場合ファイルの関連付けで開きます）";
  t.push_back(Box("m_bLog", P::kLog, "ログファイルを作成する（作業結果をファイルへ出力する）",
                  "Write a result log of every run."));
  // The order of the choices differs from that of the numbers: the source folder comes first but
  // is stored as 2. The default 4 is the third entry.
  t.push_back(Radios("m_nLogPlace", P::kLog, nullptr,
                     "The log's folder: 1 the destination folder, 2 the source folder, 3 m_strLogDir, "
                     "4 the settings folder.",
                     {{2, "コピー元に作成する"},
                      {1, "コピー先に作成する"},
                      {4, "このソフトがあるフォルダ"},
                      {3, "指定のフォルダに作成する"}}));
  t.push_back(Edit("m_strLogDir", P::kLog, "指定のフォルダに作成する",
                   "The log folder for place 3 (C: stands for the home folder)."));
  t.push_back(Box("m_bLogOpen", P::kLog, kOpen, "Open the log with m_strLogApp when the run has ended."));
  // An empty text is a valid setting here, as the label tells the user, so it must not be refused
  // or replaced by the default "notepad".
  t.push_back(Edit("m_strLogApp", P::kLog, kOpen,
                   "The program that opens the log; empty, or one that cannot be found, means the file's "
                   "default application."));
  t.push_back(Edit("m_strLogName", P::kLog, "ファイル名：", "The log file's name."));
  t.push_back(Radios("m_nLogMode", P::kLog, nullptr, "1 start a new log at every run, 2 append to the last one.",
                     {{1, "新たに新規作成する"}, {2, "前回の後ろに追加する"}}));
}

// These are the completion settings, which belong to the whole copy list and not to the option
// block of a single item.
void AddFinish(std::vector<L>& t) {
  constexpr const char* kWav = "WAV ファイルの再生";
  t.push_back(Box("m_bSound", P::kFinish, "コピーの完了を音で知らせる", "Announce the end of a run with a sound."));
  // Named like a switch and stored as 1 or 0, but shown as two radio buttons, so it needs a choice
  // for 0 as well. The text for 0 is also the label of the file field that follows.
  t.push_back(Radios("m_bSpeaker", P::kFinish, nullptr,
                     "1 a short tune of synthesised tones, 0 play m_strWavFile.",
                     {{1, "内蔵スピーカ"}, {0, kWav}}));
  t.push_back(Edit("m_strWavFile", P::kFinish, kWav, "The WAV file to play."));
  t.push_back(Box("m_bNetSend", P::kFinish,
                  "コピーの完了をメッセージで通知する （Messenger サービス：Windows95/98/Me では動作しません）",
                  "Send a message when a run has ended (a WinPopup message through smbclient -M)."));
  t.push_back(Edit("m_strNetTo", P::kFinish, "送信先ホスト名，またはＩＰアドレス：",
                   "The host name or address that the message goes to."));
  t.push_back(Edit("m_strNetMsg", P::kFinish, "送信メッセージ内容：", "The text of the message."));
}

// Values that are not simple page fields: two that the user does not edit, and the plug-in list,
// which has a page and a control of its own.
void AddDocumentValues(std::vector<L>& t) {
  t.push_back(Internal("m_dtLastRun", "When the list last ran to its end; every completed run sets it."));
  // A key made for this table and not a member's name; callers have to ask for it by exactly this
  // text.
  t.push_back(Internal("items", "The number of copy items in the list."));
  t.push_back(L{"m_pgin", P::kPlugins, C::kPluginList, "先頭から順に動作します（チェックされているもののみ動作します）",
                "The item's plug-ins in calling order; only the ticked ones run.", {}});
}

// A new group of rows appears in the table only if its function is called here. Names should stay
// unique across the groups, because FindFieldLabel stops at the first match and would never reach
// a second row of the same name.
std::vector<L> BuildTable() {
  std::vector<L> table;
  AddMainView(table);
  AddGeneral(table);
  AddExtended1(table);
  AddPack(table);
  AddExtended2(table);
  AddOverwrite(table);
  AddDeleteAndAttributes(table);
  AddGenerationsAndErrors(table);
  AddLog(table);
  AddFinish(table);
  AddDocumentValues(table);
  return table;
}

}  // namespace

// The captions of the tab pages. A result of null means that the page has no tab, so callers must
// test for it before showing the text.
const char* FieldPageCaption(EFieldPage page) {
  switch (page) {
    case P::kGeneral: return "一般";
    case P::kExtended1: return "拡張１";
    case P::kExtended2: return "拡張２";
    case P::kOverwrite: return "上書";
    case P::kDelete: return "削除";
    case P::kAttributes: return "属性";
    case P::kPack: return "圧縮";
    case P::kGenerations: return "世代管理";
    case P::kErrors: return "エラー";
    case P::kLog: return "ログ";
    case P::kPlugins: return "プラグイン";
    case P::kFinish: return "ぷらすα設定";
    // Listed by name instead of under a default, so that compilers which check switches over
    // enumerations can point out a newly added page.
    case P::kNone:
    case P::kMainView:
      break;
  }
  return nullptr;
}

// The table is built once, at the first call, and C++ guarantees that this happens a single time
// even if threads arrive together. The first call must come after this file's namespace-scope
// objects are initialised, since the rows copy kWorkFolderChoices; do not call it from the
// initialiser of a global elsewhere.
const std::vector<CFieldLabel>& FieldLabels() {
  static const std::vector<CFieldLabel> table = BuildTable();
  return table;
}

// Compares the whole name with regard to case, row by row, and gives null for an unknown name. The
// pointer leads into the static table, which does not change after it is built, so callers may
// keep it but must not delete it.
const CFieldLabel* FindFieldLabel(std::string_view name) {
  for (const CFieldLabel& label : FieldLabels()) {
    if (name == label.name) return &label;
  }
  return nullptr;
}

}  // namespace ostrivane
