/*
 * Makes the private folders of a run and deletes them again. A path enters the list only after
 * mkdir has made it, so the clean-up deletes no folder that was there before.
 */
#include "platform/work_folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/str_format.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

namespace ostrivane {

bool CWorkFolders::CreateAndRemember(const std::string& path, int* error) {
  CSplitPath split;
  if (split.Split(path).empty()) return FailWith(error, ENOENT);
  // The folder that holds work folders is one the program or the user chose.
  if (!CreateFolderPath(split.m_strParent, split.m_strParent, error)) return false;
  // Anything already at the path, even a link, makes mkdir fail with EEXIST.
  if (::mkdir(split.m_strFull.c_str(), 0700) != 0) return FailWith(error, errno);
  m_arrFolders.Add(split.m_strFull);
  return true;
}

bool CWorkFolders::CleanUp(IMessageHost& host) {
  for (const std::string& folder : m_arrFolders) {
    int failure = 0;
    if (!RemoveTreeSilently(folder, &failure)) {
      host.ShowMessage(StrPrintf("削除に失敗\n(%s)\n%s", SystemErrorText(failure).c_str(), folder.c_str()),
                       EMsgIcon::kInformation, EMsgButtons::kOk);
      // The list is kept whole, so folders deleted before this one are met again next time.
      return false;
    }
  }
  m_arrFolders.RemoveAll();
  m_buffers.Release();
  return true;
}

}  // namespace ostrivane
