// Makes the mixed tree of the archiver benchmark, the same every time:
//   bench_lzh_tool tree ROOT [TEXT_ROOT]
// about 100 MiB in four parts:
//   source/  40 MiB of real source text: header files copied from TEXT_ROOT (default
//            /usr/include) in name order, whole files, folders kept;
//   packed/  25 MiB of already-compressed files (pseudo-random bytes, .gz/.jpg/.zip);
//   random/  15 MiB of random data in three files;
//   small/   10,000 small files (100 B to 4 KiB) in 400 folders, each a run of lines
//            of the source text, so they compress as small text files do.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMiB = 1 << 20;

struct CRandom {  // xorshift64*: the same on every machine
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
};

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

void MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  mkdir(path.c_str(), 0755);
}

// Regular files below root, in name order, relative to root.
void ListFiles(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
  DIR* dir = opendir((root + rel).c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    struct stat st {};
    const std::string path = rel + "/" + name;
    if (lstat((root + path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) ListFiles(root, path, out);
    if (S_ISREG(st.st_mode)) out.push_back(path);
  }
}

// Copies text files until budget bytes; returns all the text copied.
std::string CopySourceText(const std::string& textRoot, const std::string& to, uint64_t budget) {
  std::vector<std::string> files;
  ListFiles(textRoot, "", files);
  std::string all;
  for (const std::string& rel : files) {
    if (all.size() >= budget) break;
    const std::string bytes = ReadFile(textRoot + rel);
    if (bytes.empty() || all.size() + bytes.size() > budget + kMiB) continue;
    const std::string path = to + rel;
    MakeFolders(path.substr(0, path.find_last_of('/')));
    if (WriteFile(path, bytes)) all += bytes;
  }
  return all;
}

std::string RandomBytes(CRandom& random, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t value = random.Next();
    __builtin_memcpy(bytes.data() + i, &value, 8);
  }
  return bytes;
}

int MakeTree(const std::string& root, const std::string& textRoot) {
  CRandom random;
  MakeFolders(root);
  const std::string text = CopySourceText(textRoot, root + "/source", 40 * kMiB);
  if (text.size() < kMiB) {
    std::fprintf(stderr, "too little source text in %s\n", textRoot.c_str());
    return 1;
  }
  MakeFolders(root + "/packed");
  const char* kinds[] = {".gz", ".jpg", ".zip"};
  uint64_t packed = 0;
  for (int i = 0; packed < 25 * kMiB; ++i) {
    const size_t size = 100000 + random.Next() % (3 * kMiB);
    WriteFile(root + "/packed/file" + std::to_string(i) + kinds[i % 3], RandomBytes(random, size));
    packed += size;
  }
  MakeFolders(root + "/random");
  for (int i = 0; i < 3; ++i) WriteFile(root + "/random/data" + std::to_string(i) + ".bin", RandomBytes(random, 5 * kMiB));
  for (int i = 0; i < 10000; ++i) {
    const std::string folder = root + "/small/f" + std::to_string(i % 400);
    if (i < 400) MakeFolders(folder);
    const size_t size = 100 + random.Next() % 4000;
    const size_t from = random.Next() % (text.size() - size);
    WriteFile(folder + "/note" + std::to_string(i) + ".txt", text.substr(from, size));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "tree") return MakeTree(argv[2], argc > 3 ? argv[3] : "/usr/include");
  std::fprintf(stderr, "usage: bench_lzh_tool tree ROOT [TEXT_ROOT]\n");
  return 2;
}
