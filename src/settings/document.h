#pragma once
// The settings document (*.qvn): the copy list with its completion settings, the date
// of the last completed run, and where the document lives.
#include <string>

#include "core/date_time.h"
#include "platform/split_path.h"
#include "settings/copy_dir_list.h"
#include "settings/plugin_selection.h"

namespace ostrivane {

// How opening a document ended.
enum class EDocOpenResult {
  kOpened,         // the document is the file's
  kRejected,       // wrong magic, unknown version or damaged: now a new, empty document
  kNotOpened,      // the file could not be opened at all: the document is unchanged
};

class CQuorvelinDoc {
 public:
  // Texts the document reports, as the user sees them.
  static constexpr const char* kMsgCannotRead = "このファイルは読めません";
  static constexpr const char* kMsgBadVersion = "このファイルのバージョンは読めません";
  static constexpr const char* kMagic = "quorvelin-20010119-mirelda";
  static constexpr int kVersion = 9;

  // plugins: the loaded plug-ins the selections of every item are reconciled with
  // (none: no plug-in is loaded).
  explicit CQuorvelinDoc(IPluginTable* plugins = nullptr) : m_pPlugins(plugins) {}

  // A new, empty, untitled document.
  void OnNewDocument();
  // Reads path; message receives what to show the user when the result is not kOpened
  // (shown with the error icon).
  EDocOpenResult OnOpenDocument(const std::string& path, std::string& message);
  // Writes the document to path (a temporary file renamed into place) as version 9
  // and makes path the document's path; error receives the reason on failure.
  bool OnSaveDocument(const std::string& path, std::string& error);

  // The whole file as it would be written, and reading from bytes (for the tests and
  // the fuzzer); ReadFrom leaves a new document and returns false with message set
  // when the bytes are rejected.
  std::string Serialize() const;
  bool ReadFrom(const std::string& bytes, std::string& message);

  CCopyDirList m_list;
  CDateTime m_dtLastRun{0.0, CDateTime::kInvalid};  // invalid in a new document
  int m_nReadVersion = 0;      // version of the file most recently read
  CSplitPath m_path;           // empty for a new document
  bool m_bModified = false;

 private:
  void ResetContents();
  IPluginTable* m_pPlugins;
};

}  // namespace ostrivane
