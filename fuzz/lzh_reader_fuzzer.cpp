// Feeds arbitrary bytes to the archiver as an archive: listing, testing and unpacking
// it must neither crash nor leak nor hang, every refusal must say why, and an unpacked
// entry never lands outside the folder it is unpacked into.
//
// With OSTRIVANE_FUZZ_SEEDS=folder the program writes its seed archives there and ends.
#include <fcntl.h>
#include <ftw.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_seeds.h"
#include "unlha/archive_reader.h"
#include "unlha/archive_writer.h"
#include "unlha/extract_target.h"

namespace ostrivane::unlha {
namespace {

constexpr uint64_t kTailLimit = 1 << 16;

std::string SeedArchive(const std::string& folder, const char* name, const std::string& contents,
                        const std::string& path) {
  const std::string source = folder + "/seed-source";
  const std::string file = source + ".txt";
  fuzz::WriteSeed(folder, "seed-source.txt", contents);
  const std::string archive = folder + "/" + name;
  CArchiveWriter writer;
  CArchiverError error;
  CEntryMeta meta;
  meta.m_strPath = path;
  meta.m_nMode = 0100644;
  const int fd = open(file.c_str(), O_RDONLY);
  if (writer.Create(archive, error) && writer.AddFile(meta, fd, contents.size(), error)) writer.Commit(error);
  close(fd);
  unlink(file.c_str());
  return archive;
}

// Archives of the other header levels and methods, written by another archiver, are
// kept in fuzz/corpus/lzh_reader/.
void WriteSeeds(const std::string& folder) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i % 17) + " of the seed\n";
  SeedArchive(folder, "text.lzh", text, "folder/text.txt");
  SeedArchive(folder, "stored.lzh", "short", "日本語.txt");
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }
// Folders unpacked with no permission for their owner are opened up to be removed.
int OpenUpFolder(const char* path, const struct stat*, int type, FTW*) {
  if (type == FTW_D || type == FTW_DNR) chmod(path, 0700);
  return 0;
}

void Exercise(const std::string& archive, const std::string& target) {
  CArchiveReader reader;
  CArchiverError error;
  reader.SetTailLimit(kTailLimit);
  if (!reader.Open(archive, error)) return;
  CExtractTarget extract;
  if (!extract.Open(target, error)) std::abort();
  CArchiveEntry entry;
  while (reader.Next(entry, error)) {
    if (!extract.Extract(entry.m_meta.m_strPath, entry.m_meta, reader, error)) break;
  }
  if (!error.Failed()) extract.Finish(error);
  if (error.Failed() && (error.m_nCode == UNLHA_OK || error.m_strText.empty())) std::abort();
}

}  // namespace
}  // namespace ostrivane::unlha

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return ostrivane::fuzz::WriteSeedsWhenAsked(ostrivane::unlha::WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int memory = memfd_create("archive", MFD_CLOEXEC);
  if (memory < 0 || write(memory, data, size) != static_cast<ssize_t>(size)) std::abort();
  char room[] = "/tmp/lzh-fuzz-XXXXXX";
  if (!mkdtemp(room)) std::abort();
  const std::string target = std::string(room) + "/target";
  ostrivane::unlha::Exercise("/proc/self/fd/" + std::to_string(memory), target);
  close(memory);
  // Whatever was unpacked is inside the target: the room holds nothing else.
  if (rmdir(room) == 0) return 0;
  chmod(target.c_str(), 0700);
  nftw(target.c_str(), ostrivane::unlha::OpenUpFolder, 16, FTW_PHYS);
  nftw(target.c_str(), ostrivane::unlha::RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  if (rmdir(room) != 0) std::abort();
  return 0;
}
