/*
 * Fills and resets the records a scan builds and totals what they hold. A listed entry becomes a
 * CFileInfo, which AddFile or AddFolder stores under its name in key order, and the tree totals
 * are summed from those lists by recursion. A later insertion may shift a returned position.
 */
#include "engine/folder.h"

#include "platform/date_time_clock.h"
#include "platform/dir_reader.h"

namespace ostrivane {

CFileInfo CFileInfo::FromEntry(const CDirEntry& entry) {
  CFileInfo info;
  info.m_ftCreate = entry.createTime;
  info.m_ftWrite = entry.writeTime;
  info.m_ftAccess = entry.accessTime;
  info.m_nSize = entry.size;
  info.m_nMode = entry.mode;
  info.m_nAttr = AttributeCode(entry.name, entry.mode);
  info.m_bLink = entry.kind == EEntryKind::kLink ? 1 : 0;
  return info;
}

CDateTime CFileInfo::LocalDateTime(uint64_t fileTime) {
  // Without this test an absent time would be converted as 1601-01-01 UTC.
  if (fileTime == 0) return CDateTime(0.0, CDateTime::kNull);
  return DateTimeFromFileTime(fileTime);
}

void CFolder::SetGrowSteps() {
  m_subFiles.SetGrowBy(kGrowStep);
  m_subFolders.SetGrowBy(kGrowStep);
}

void CFolder::ResetLists() {
  m_subFiles.RemoveAll();
  m_subFolders.RemoveAll();
  SetGrowSteps();
  m_bComplete = 1;
  m_bUnreadable = 0;
}

// This also clears the record's key, so a folder still in a parent's list could no longer be found
// by name.
void CFolder::ResetAll() {
  ResetLists();
  m_bUnmatched = 1;
  m_bPlaceholder = 0;
  m_bPeerPlaceholder = 0;
  m_nState = kStateNone;
  m_strPath.clear();
  m_strRel.clear();
  m_strName.clear();
  m_info.Reset();
}

void CFolder::SetNames(std::string_view path, std::string_view rel, std::string_view name) {
  m_strPath = path;
  m_strRel = rel;
  m_strName = name;
}

int CFolder::AddFile(std::string_view name, const CFileInfo& info) {
  const int pos = m_subFiles.Add(name);
  COneFile& file = m_subFiles.GetAt(pos);
  // A name already listed yields its old record, so a gone mark must be cleared; m_bKeep stays as
  // it was.
  file.m_bGone = 0;
  file.m_info = info;
  return pos;
}

int CFolder::AddFolder(std::string_view name, const CFileInfo& info) {
  // A new record is default-constructed, which is the ResetAll state with its name as
  // the key; a record already there keeps its lists and flags.
  const int pos = m_subFolders.Add(name);
  m_subFolders.GetAt(pos).m_info = info;
  return pos;
}

// Two files and one sub-folder holding three files give 2 + 1 + 3 = 6.
int CFolder::CountEntries() const {
  int count = m_subFiles.GetCount() + m_subFolders.GetCount();
  for (int i = 0; i < m_subFolders.GetCount(); ++i) count += m_subFolders.GetAt(i).CountEntries();
  return count;
}

// Files marked gone still count, with their recorded size.
uint64_t CFolder::LevelFileBytes() const {
  uint64_t bytes = 0;
  for (int i = 0; i < m_subFiles.GetCount(); ++i) bytes += m_subFiles.GetAt(i).m_info.m_nSize;
  return bytes;
}

uint64_t CFolder::CountFileBytes() const {
  uint64_t bytes = LevelFileBytes();
  for (int i = 0; i < m_subFolders.GetCount(); ++i) bytes += m_subFolders.GetAt(i).CountFileBytes();
  return bytes;
}

}  // namespace ostrivane
