#pragma once
// The plug-in's own texts: its title and description, its messages and notices, and
// the defaults of its settings. The messages are printf formats filled with the path
// or name they report.

namespace ostrivane::tolvane {

// The title, filled with the settings' format version and the build date
// ("Jun 11 2007"), and the description the settings page shows.
inline constexpr char kTitleFormat[] = "差分ファイル作成-v1.%d-%s";
inline constexpr char kDescription[] =
    "■ コピー先へコピーされたファイルを\r\n     別途１つの圧縮ファイル(.lzh)にまとめます。\r\n"
    "■ 変更箇所（差分内容）を１つのドキュメント\r\n     ファイルに出力します";

// The caption of the run's messages.
inline constexpr char kCaption[] = "差分作成プラグイン";
inline constexpr char kDiffCaption[] = "差分ファイル作成";

// Settings.
inline constexpr char kOnlyFirstItem[] = "設定項目先頭の内容が反映されます\n２番目以降は設定しません";
inline constexpr char kResetQuestion[] =
    "「変更箇所ドキュメントを作成する」での設定内容を即定値に戻します\nよろしいですか";
inline constexpr char kArchiveNameEmpty[] = "圧縮ﾌｧｲﾙ名の入力が空か 『代替』 変換できません\n%s";
inline constexpr char kArchiveFolderEmpty[] = "保存先が空か 『代替』 変換できません\n%s";
inline constexpr char kOutdatedHost[] =
    "この差分作成プラグインを読み込んだバックアッププログラムは古い版です。\n"
    "最新版に入れ替えてください。\n"
    "新しい版では、コマンドラインから設定ファイルを読み込んだときに\n"
    "プラグインの設定が反映されない不具合が直っています。";

// The run's checks; each comes after the caption and a line end.
inline constexpr char kTestRelease[] = "テストバージョン時の設定ファイルです\nプラグイン設定を行ってください";
inline constexpr char kMissingKey[] =
    "ini ﾌｧｲﾙに設定した文字列と置き換える代替機能“<{ｷｰ}”\n"
    "指定のｷｰ名が ini ﾌｧｲﾙの [UserDefine] ｾｸｼｮﾝに存在しません\n%s";
inline constexpr char kDocumentFolderEmpty[] = "変更箇所ﾄﾞｷｭﾒﾝﾄﾌｧｲﾙ出力先の入力が空か 『代替』 変換できません\n%s";
inline constexpr char kDocumentNameEmpty[] = "変更箇所ﾄﾞｷｭﾒﾝﾄﾌｧｲﾙ名の入力が空か 『代替』 変換できません\n%s";
inline constexpr char kDiffMissing[] = "DIFF.EXE が見当たりません\n%s";
inline constexpr char kCannotCreate[] = "ファイルが作成出来ません\n%s";
// The diff tool that ran but failed (exit code 2 or more, or ended by a signal): the
// exit code, the tool, and what it wrote on its error output.
inline constexpr char kDiffFailed[] = "DIFF の実行に失敗しました[%d]\n%s\n%s";
// The diff tool that could not be started: the tool and the system's error text.
inline constexpr char kDiffNotStarted[] = "DIFF を起動できません\n%s\n%s";
inline constexpr char kCannotOpen[] = "差分ファイル作成\nファイルオープンが出来ません\n%s";

// The archive of copied files.
inline constexpr char kArchiverRequired[] = "unlha32.dll が必要です";
inline constexpr char kCopyingNotice[] = "差分ファイルコピー中...";
inline constexpr char kCopyFailed[] = "ファイルのコピーに失敗\n%s\n%s";
inline constexpr char kPackingNotice[] = "差分圧縮ファイル作成中...";
inline constexpr char kArchiveExists[] =
    "既に書庫ファイルが存在します\n新規で作成しますか\n「いいえ」を選ぶと現在の書庫に追加します\n%s";
// The archive that was packed but could not be put in its place: the archive and why.
inline constexpr char kArchivePlaceFailed[] = "書庫ファイルを保存できません\n%s\n%s";

// Defaults of the settings.
inline constexpr char kDefaultArchiveName[] = "pac_%Y%m%d_Diff";
inline constexpr char kDefaultDocumentFolder[] = "<-/source_History";
inline constexpr char kDefaultDocumentName[] = "DiffHistory_%Y%m%d_%H%M%S.txt";
inline constexpr char kDefaultDiffOptions[] =
    "-b -B -r --strip-trailing-cr -x*.PLG -x*.plg -x*.CLW -x*.clw -x*.DSP -x*.dsp -x*.DSW -x*.dsw -x*.ODL "
    "-x*.odl -x*.REG -x*.reg -x*.vcproj -x*.VCPROJ -x*.TPJ -x*.tpj -x*.BAT -x*.bat -x*.TXT -x*.txt";
inline constexpr const char* kDefaultExclusions[] = {"Binary files", "Only in"};

// The format version the settings are written in.
inline constexpr int kFormatVersion = 5;

}  // namespace ostrivane::tolvane
