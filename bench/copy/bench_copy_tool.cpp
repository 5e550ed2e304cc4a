// The helpers of the copy benchmark:
//   bench_copy_tool tree ROOT FOLDERS FILES   files of 1 to 64 KiB spread over FOLDERS
//                                             folders (two levels), the same every time
//   bench_copy_tool big PATH MIB              one file of MIB mebibytes
//   bench_copy_tool measure CMD [ARG...]      runs CMD and prints "seconds peak_rss_kib"
//                                             on standard error, CMD's own output
//                                             discarded; exits with CMD's status
// The contents are pseudo-random, so no tool can profit from sparse files or
// compression.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// xorshift64*: fast and the same on every machine.
struct CRandom {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
};

void Fill(CRandom& random, std::vector<char>& block) {
  for (size_t i = 0; i + 8 <= block.size(); i += 8) {
    const uint64_t value = random.Next();
    __builtin_memcpy(block.data() + i, &value, 8);
  }
}

bool WriteFile(const std::string& path, const char* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && done == size;
}

int MakeTree(const std::string& root, int folders, int files) {
  CRandom random;
  std::vector<char> block(64 * 1024);
  const int top = 20;  // first level; the rest spread below
  std::vector<std::string> paths;
  for (int i = 0; i < folders; ++i) {
    const std::string parent = root + "/d" + std::to_string(i % top);
    ::mkdir(parent.c_str(), 0755);
    const std::string folder = i < top ? parent : parent + "/s" + std::to_string(i);
    ::mkdir(folder.c_str(), 0755);
    paths.push_back(folder);
  }
  for (int i = 0; i < files; ++i) {
    Fill(random, block);
    const size_t size = 1024 + random.Next() % (63 * 1024 + 1);
    const std::string path = paths[static_cast<size_t>(i) % paths.size()] + "/f" + std::to_string(i) + ".dat";
    if (!WriteFile(path, block.data(), size)) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}

int MakeBig(const std::string& path, long mib) {
  CRandom random;
  std::vector<char> block(1024 * 1024);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  for (long i = 0; i < mib; ++i) {
    Fill(random, block);
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return 1;
  }
  return ::close(fd) == 0 ? 0 : 1;
}

int Measure(char** argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execvp(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%.4f %ld\n", seconds, usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "tree" && argc == 5) return MakeTree(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "big" && argc == 4) return MakeBig(argv[2], std::atol(argv[3]));
  if (command == "measure" && argc > 2) return Measure(argv + 2);
  std::fprintf(stderr, "usage: bench_copy_tool tree ROOT FOLDERS FILES | big PATH MIB | measure CMD...\n");
  return 2;
}
