#include "platform/work_folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/str_format.h"
#include "platform/split_path.h"
#include "platform/system_error.h"

namespace ostrivane {

int CWorkFolders::CreateAndRemember(const std::string& path, int* error) {
  CSplitPath split;
  int failure = split.Split(path).empty() ? ENOENT : 0;
  // The folder that holds work folders is one the program or the user chose.
  if (failure == 0) CreateFolderPath(split.m_strParent, split.m_strParent, &failure);
  if (failure == 0 && ::mkdir(split.m_strFull.c_str(), 0700) != 0) failure = errno;
  if (failure != 0) {
    if (error) *error = failure;
    return 0;
  }
  m_arrFolders.Add(split.m_strFull);
  return 1;
}

int CWorkFolders::CleanUp(IMessageHost& host) {
  for (const std::string& folder : m_arrFolders) {
    int failure = 0;
    if (!RemoveTreeSilently(folder, &failure)) {
      host.ShowMessage(StrPrintf("削除に失敗\n(%s)\n%s", SystemErrorText(failure).c_str(), folder.c_str()),
                       EMsgIcon::kInformation, EMsgButtons::kOk);
      return 0;
    }
  }
  m_arrFolders.RemoveAll();
  m_buffers.Release();
  return 1;
}

}  // namespace ostrivane
