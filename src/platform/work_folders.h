#pragma once
// The folders a run creates for its own work (packing, generations, restoring) and the
// run's copy buffers; one instance for the program, cleaned up after every run.
#include <string>

#include "core/message_host.h"
#include "core/tt_array.h"
#include "platform/file_copy.h"

namespace ostrivane {

class CWorkFolders {
 public:
  // Creates path with mode 0700 (its parent folders when they are missing) and
  // remembers it. A path that already exists is never taken over, so a work folder is
  // always one this run made: the caller picks the next free name
  // (UniqueNumberedPath) and tries again. False when not created, with the errno in
  // error.
  [[nodiscard]] bool CreateAndRemember(const std::string& path, int* error = nullptr);

  // Deletes every remembered folder with everything in it, in the order they were
  // made, never following a link. When one cannot be deleted, shows
  // "削除に失敗\n(%s)\n%s" (the system's error text, the folder) with the information
  // icon and stops, keeping the list and the buffers for the next clean-up; returns
  // false. When all are gone (a folder already gone counts), empties the list, releases
  // the buffers and returns true.
  bool CleanUp(IMessageHost& host);

  const TTArray<std::string>& Folders() const { return m_arrFolders; }
  CCopyBuffers& Buffers() { return m_buffers; }

 private:
  TTArray<std::string> m_arrFolders;
  CCopyBuffers m_buffers;
};

}  // namespace ostrivane
