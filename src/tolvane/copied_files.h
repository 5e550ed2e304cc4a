#pragma once
// The archive of copied files: every file a run copies is recorded, gathered after each
// item into a private work folder at its place below the item's root, and after the
// run the gathered tree is packed into one LZH archive through the archiver library.
// The archive is built beside the gathered tree and put in its place only when the
// packing succeeded, so a failed pack never costs the archive that was there.
#include <memory>
#include <string>

#include "core/tt_array.h"
#include "pack/unlha_api.h"
#include "platform/clock.h"
#include "platform/work_folders.h"
#include "tolvane/front.h"

namespace ostrivane::tolvane {

// One file to gather.
struct CPacFile {
  int m_nKind = 0;          // always 0 for a copied file
  std::string m_strSource;  // the file as written at the destination
  std::string m_strTarget;  // its place in the work folder: relative folder / name
};

class CCopiedFiles {
 public:
  CCopiedFiles(CUnlhaAPI& archiver, ITolvaneFront& front, IClock& clock)
      : m_archiver(archiver), m_front(front), m_clock(clock) {}
  // Whatever was gathered and not packed goes with the object.
  ~CCopiedFiles();
  CCopiedFiles(const CCopiedFiles&) = delete;
  CCopiedFiles& operator=(const CCopiedFiles&) = delete;

  // Makes the archiver available; without it says "unlha32.dll が必要です" and the run
  // goes on without an archive.
  void Prepare(void* owner);
  bool ArchiverAvailable() const { return m_bArchiver; }

  // Records a file the copy pass wrote (file name as found in the source).
  void Record(const std::string& written, const std::string& relativeFolder, const std::string& fileName);
  const TTArray<CPacFile>& Pending() const { return m_arrPending; }

  // After an item: copies the files recorded since the last call into the work folder.
  // A file that cannot be copied is reported and the rest go on.
  void Gather(void* owner);
  // After an item of a run that does not pack: the records are let go.
  void DropPending() { m_arrPending.RemoveAll(); }

  // After the run: packs the gathered tree into folder/name.LZH (name's date-time codes
  // filled now), asking first whether an archive already there is replaced (yes) or
  // added to (no), then deletes the work folder.
  void Pack(void* owner, const std::string& folder, const std::string& name);

  // The gathered tree, empty until the first file is gathered.
  const std::string& WorkFolder() const { return m_strWork; }

 private:
  bool EnsureWorkFolder(void* owner);
  void GatherOne(void* owner, const CPacFile& file);
  void PackInto(void* owner, const std::string& archive);
  // The work folder's copy buffers, allocated on first use; false with error set when
  // memory runs out.
  bool EnsureBuffers(std::string& error);
  // Copies a regular file over target through the work folder's buffers, in one step.
  bool CopyReplacing(const std::string& source, const std::string& target, std::string& error);
  void RemoveWorkFolder();

  CUnlhaAPI& m_archiver;
  ITolvaneFront& m_front;
  IClock& m_clock;
  bool m_bArchiver = false;
  TTArray<CPacFile> m_arrPending;
  CWorkFolders m_work;
  std::string m_strWork;  // the work folder: files/ below it is the gathered tree
};

}  // namespace ostrivane::tolvane
