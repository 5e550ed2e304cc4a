// The folder-scan benchmark program (run.sh drives it).
//
//   bench_scan make TREE FOLDERS FILES   makes a tree of FILES files spread evenly over
//                                        FOLDERS folders (TREE itself not counted)
//   bench_scan scan TREE [REPEATS]       reads TREE with the reading scan of a run's first
//                                        pass, REPEATS times, and prints the best time,
//                                        the counts and the growth of the peak resident
//                                        size during the first scan
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/folder_scan.h"
#include "platform/clock.h"

namespace {

using namespace ostrivane;

// What the progress display costs at least: a call per report.
class CCountingProgress final : public IProgress {
 public:
  void Report(const CProgressInfo& info) override { m_nReports += info.file ? 1 : 0; }
  void ResetTexts() override {}
  long m_nReports = 0;
};

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Names of two lengths, as real trees have: short ones fit a string's inline buffer,
// long ones do not.
std::string FileName(int i) {
  char name[64];
  if (i % 2) {
    std::snprintf(name, sizeof name, "f%05d.txt", i);
  } else {
    std::snprintf(name, sizeof name, "Quarterly report draft %05d.docx", i);
  }
  return name;
}

int Make(const std::string& tree, int folders, int files) {
  // Two levels: about sqrt(folders) first-level folders, the rest spread below them.
  int top = 1;
  while (top * top < folders) ++top;
  std::vector<std::string> paths;
  for (int i = 0; paths.size() < static_cast<size_t>(folders) && i < top; ++i) {
    paths.push_back(tree + "/dir" + std::to_string(i));
  }
  for (int i = 0; paths.size() < static_cast<size_t>(folders); ++i) {
    paths.push_back(paths[i % top] + "/sub folder " + std::to_string(i / top));
  }
  for (const std::string& path : paths) std::filesystem::create_directories(path);
  for (int i = 0; i < files; ++i) {
    const std::string path = paths[i % folders] + "/" + FileName(i);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
      std::perror(path.c_str());
      return 1;
    }
    std::fprintf(file, "%d\n", i);
    std::fclose(file);
  }
  return 0;
}

int Scan(const std::string& tree, int repeats) {
  CCopyDirInfo item;
  CRunFlag flag{1};
  CCountingProgress progress;
  CSystemClock clock;
  CItemRun run(item, flag, progress, clock);
  const std::string name = std::filesystem::path(tree).filename();

  double best = 1e300;
  long growthKb = 0;
  int entries = 0;
  for (int r = 0; r < repeats; ++r) {
    run.m_fldSrc.ResetAll();
    const long before = PeakResidentKb();
    const auto start = std::chrono::steady_clock::now();
    const int result = ScanTree(run, run.m_fldSrc, {.path = tree, .name = name});
    PropagateStates(run.m_fldSrc, item.m_prm.m_bSubFolders != 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (result != 1) {
      std::fprintf(stderr, "scan ended early\n");
      return 1;
    }
    if (r == 0) growthKb = PeakResidentKb() - before;
    if (ms < best) best = ms;
    entries = run.m_fldSrc.CountEntries();
  }
  int folders = 0;
  int files = 0;
  std::vector<const CFolder*> stack{&run.m_fldSrc};
  while (!stack.empty()) {
    const CFolder* folder = stack.back();
    stack.pop_back();
    files += folder->m_subFiles.GetCount();
    folders += folder->m_subFolders.GetCount();
    for (int i = 0; i < folder->m_subFolders.GetCount(); ++i) stack.push_back(&folder->m_subFolders.GetAt(i));
  }
  std::printf("scan_ms %.1f\nentries %d\nfolders %d\nfiles %d\nreports %ld\n", best, entries, folders, files,
              progress.m_nReports / repeats);
  std::printf("rss_growth_kb %ld\nbytes_per_folder %.0f\nbytes_per_file %.0f\n", growthKb,
              folders ? growthKb * 1024.0 / folders : 0.0, files ? growthKb * 1024.0 / files : 0.0);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (mode == "make" && argc == 5) return Make(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (mode == "scan" && (argc == 3 || argc == 4)) return Scan(argv[2], argc == 4 ? std::atoi(argv[3]) : 1);
  std::fprintf(stderr, "usage: bench_scan make TREE FOLDERS FILES | bench_scan scan TREE [REPEATS]\n");
  return 2;
}
