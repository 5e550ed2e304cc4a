#pragma once
// The generations of an item that keeps them inside its LZH archive, made readable for
// listing and restoring: the archive is unpacked, found where a run would find it, into
// a work folder of its own. The archive is only read; the work folder goes with the
// object, whatever happened before.
#include <string>

#include "core/date_time.h"
#include "core/message_host.h"
#include "engine/run_archiver.h"
#include "engine/tokens.h"
#include "platform/work_folders.h"
#include "settings/app_settings.h"
#include "settings/copy_dir_list.h"

namespace ostrivane {

class CPackedStore {
 public:
  // host: told when the work folder cannot be deleted at the end.
  CPackedStore(IRunArchiver& archiver, IMessageHost& host) : m_archiver(archiver), m_host(host) {}
  ~CPackedStore() { Release(); }
  CPackedStore(const CPackedStore&) = delete;
  CPackedStore& operator=(const CPackedStore&) = delete;

  // Unpacks the archive of item index of list into a fresh work folder below the item's
  // generation work base; root receives the folder that then holds the generations
  // (none when there was no archive: the item has stored nothing under that name, as on
  // its first run). Archive names are formatted with when. Inside the whole-list archive when
  // the item packs into it and the list's first item sets it up, as a run does. False
  // with message when a folder text is refused, the work folder cannot be made or an
  // archive cannot be unpacked.
  bool Unpack(const CCopyDirList& list, int index, CTokenExpander& tokens, const CAppSettings& settings,
              const CDateTime& when, std::string& root, std::string& message);

  // The first archive Unpack looked for and did not find (the whole-list archive, or
  // the item's own, which then lies in the work folder); empty when all were there.
  const std::string& MissingArchive() const { return m_strMissing; }

  // Deletes the work folder now; false after telling the host when it stays.
  bool Release() { return m_folders.CleanUp(m_host); }

 private:
  bool Extract(const std::string& archive, const std::string& into, const std::string& work, std::string& message);

  IRunArchiver& m_archiver;
  IMessageHost& m_host;
  CWorkFolders m_folders;
  std::string m_strMissing;
};

}  // namespace ostrivane
