#pragma once
// The defaults file "defaultprm.cfg" in the settings folder: the favourite item and the
// five input histories, kept from one run of the program to the next.
//
// The start-up reads it once, at the first document of the process, after loading the
// plug-ins and before opening a document; it then sets the edit copy from the favourite
// with empty folder texts, and copies m_nReadVersion into the document's version being
// read. Closing the main window writes it. In between, history adds and the favourite
// commands change only memory.
//
// A read or write that fails leaves an empty favourite (the defaults) and empty
// histories, and the program goes on. The program's own failure texts go to the debug
// trace; failures of the platform are shown (unless quiet) as "%s\n%s\n%s(%d)".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/message_host.h"
#include "core/tt_array.h"
#include "settings/copy_dir_info.h"
#include "settings/plugin_selection.h"

namespace ostrivane {

class CxLogFile;
class IClock;

// One entry of an input history.
struct CInputBak {
  std::string m_strText;
};
using CInputHistory = TTArray<CInputBak>;

// The five histories, each fed from one field of the copy list view.
enum EInputHistory {
  kHistorySrcDir = 0,
  kHistoryDstDir,
  kHistoryCopyMask,
  kHistoryNoCopyMask,
  kHistoryIgnoreMask,
  kHistoryCount
};

// Whom a defaults file works with and tells about failures; each may be left out.
struct CDefaultsLinks {
  IPluginTable* plugins = nullptr;  // the loaded plug-ins the favourite's selections are reconciled with
  CxLogFile* trace = nullptr;       // receives the program's own failure texts
  IMessageHost* host = nullptr;     // shows the platform's failures, unless quiet
  bool quiet = false;
};

class CDefaultsFile {
 public:
  static constexpr const char* kFileName = "defaultprm.cfg";
  static constexpr const char* kMagic = "quorvelin-20010119-mirelda";
  static constexpr int32_t kFileVersion = 7;
  static constexpr int32_t kContentVersion = 9;
  static constexpr int kHistoryLimit = 50;
  // How long a locked file is waited for, and the step between attempts.
  static constexpr uint32_t kOpenTimeoutMs = 60000;
  static constexpr uint32_t kOpenRetryMs = 200;

  static constexpr const char* kMsgReadOpen = "ファイル読み込みオープンに失敗\n%s";
  static constexpr const char* kMsgWriteOpen = "ファイル書き込みオープンに失敗\n%s";
  static constexpr const char* kMsgDamaged = "ﾃﾞﾌｫﾙﾄﾌｧｲﾙが壊れている可能性があります\n%s";
  static constexpr const char* kMsgBadVersion = "ﾃﾞﾌｫﾙﾄﾌｧｲﾙのﾊﾞｰｼﾞｮﾝが違います\n%s";

  static constexpr const char* kAskStore = "現在の設定内容を『お気に入り』として記憶します\nよろしいですか";
  static constexpr const char* kAskRecall = "現在の設定内容を『お気に入り』内容にします\nよろしいですか";
  static constexpr const char* kAskReset = "現在の設定内容を初期状態にします\nよろしいですか";
  static constexpr const char* kAskStoreInitial = "この初期状態内容を『お気に入り』として記憶しますか";

  // path: the defaults file (PathIn). clock paces the retries of a file that stays
  // locked.
  CDefaultsFile(std::string path, IClock& clock, const CDefaultsLinks& links = {});

  // folder + "/defaultprm.cfg".
  static std::string PathIn(const std::string& settingsFolder);
  const std::string& Path() const { return m_strPath; }

  // Reads the file. Without a file the favourite keeps its defaults and the histories get
  // their built-in seeds. False when the read failed: the file has been deleted and the
  // favourite and histories are empty.
  bool Read();
  // Writes the whole file (every history entry), then cuts the histories to 50. False
  // when the write failed: the favourite and histories are then empty; the old file
  // stays, as only the temporary file of the write is removed.
  bool Write();

  // The reading of Read on bytes instead of a file, with the same failure rules, except
  // that no file is deleted (the fuzzer, and tests).
  bool ReadFromBytes(std::string_view bytes);
  // The file as Write writes it.
  std::string Serialize() const;

  // Registers an entered text: ignored when it is blank (double-byte blanks included);
  // otherwise the first entry equal to it without regard to case goes and the text, as
  // entered, becomes the first entry.
  void AddHistory(EInputHistory history, std::string_view text);
  const CInputHistory& History(EInputHistory history) const { return m_hist[history]; }

  // The favourite commands of the copy list view. The view stores its pages into the
  // edit copy before Store, and reloads its pages and announces the change (hint 102)
  // in onChanged, which is called whenever the edit copy was changed.
  // Store: asks, then on Yes the favourite becomes a copy of the edit copy.
  bool StoreFavourite(const CCopyDirInfo& editCopy, IMessageHost& host);
  // Recall: asks, then on Yes the edit copy becomes the favourite with the folder texts
  // now entered in the view. False on No.
  bool RecallFavourite(CCopyDirInfo& editCopy, const std::string& srcDir,
                       const std::string& dstDir, IMessageHost& host,
                       const std::function<void()>& onChanged = {});
  // Reset: asks, then on Yes the edit copy becomes a new default item with the folder
  // texts now entered, and asks whether that item becomes the favourite. False on No.
  bool ResetToInitial(CCopyDirInfo& editCopy, const std::string& srcDir,
                      const std::string& dstDir, IMessageHost& host,
                      const std::function<void()>& onChanged = {});

  CCopyDirInfo m_favourite;
  // The settings version of the favourite last read (the version being read).
  int m_nReadVersion = 0;

 private:
  void Parse(std::string_view bytes);  // throw CTryErr, CArchiveFailure
  bool ReadFile(std::string& bytes);
  bool WriteFile(std::string_view bytes);
  void Load(std::string_view bytes);  // throw CTryErr, CArchiveFailure
  bool Guarded(const std::function<void()>& step);
  void Show(const std::string& text);
  void Empty();
  void Seed();
  void CutHistories();

  std::string m_strPath;
  IClock& m_clock;
  IPluginTable* m_pPlugins;
  CxLogFile* m_pTrace;
  IMessageHost* m_pHost;
  bool m_bQuiet;
  int m_nOpenError = 0;  // errno of the last failed open, for the trace
  CInputHistory m_hist[kHistoryCount];
};

}  // namespace ostrivane
