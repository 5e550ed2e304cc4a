#!/bin/bash
# Times the reading scan of a run against find over the same tree of 100,000 files in
# 5,000 folders, and shows how much the resident size grows per folder and per file.
#
#   bench/scan/run.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR holds a Release build (default: build); ROUNDS (default 7) runs of each
# tool alternate, and the best of each counts, since the page cache cannot be dropped
# here: both read a warm tree. Each scan runs as its own process, start and exit
# included, as find does.
set -euo pipefail

build=${1:-build}
rounds=${2:-7}
folders=5000
files=100000
bin="$build/bin/bench_scan"
[ -x "$bin" ] || { echo "no $bin: build the bench_scan target first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-scan-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir "$tree"
echo "making $files files in $folders folders under $tree ..."
"$bin" make "$tree" "$folders" "$files"

now_ns() { date +%s%N; }

best_find=""
best_scan=""
for ((r = 1; r <= rounds; r++)); do
  t0=$(now_ns)
  find "$tree" -printf '%s %T@\n' > /dev/null
  t1=$(now_ns)
  "$bin" scan "$tree" > "$work/scan.out"
  t2=$(now_ns)
  f=$(( (t1 - t0) / 1000 ))
  s=$(( (t2 - t1) / 1000 ))
  [ -z "$best_find" ] || [ "$f" -lt "$best_find" ] && best_find=$f
  [ -z "$best_scan" ] || [ "$s" -lt "$best_scan" ] && best_scan=$s
  printf 'round %d: find %7.1f ms   scan %7.1f ms\n' "$r" "$(echo "$f / 1000" | bc -l)" "$(echo "$s / 1000" | bc -l)"
done

# The scan time inside the program (without process start and exit), best of a few,
# and the memory figures of its first scan.
"$bin" scan "$tree" 5 > "$work/inner.out"

echo
echo "tree:              $files files in $folders folders"
printf 'find (best):       %.1f ms\n' "$(echo "$best_find / 1000" | bc -l)"
printf 'scan (best):       %.1f ms   (inside the program: %s ms)\n' \
  "$(echo "$best_scan / 1000" | bc -l)" "$(awk '$1 == "scan_ms" {print $2}' "$work/inner.out")"
printf 'ratio scan/find:   %.3f   (target: at most 1.2)\n' "$(echo "$best_scan / $best_find" | bc -l)"
awk '$1 == "entries" || $1 == "folders" || $1 == "files" {printf "%-18s %s\n", $1 ":", $2}' "$work/inner.out"
awk '$1 == "rss_growth_kb" {printf "peak RSS growth:   %d KiB\n", $2}
     $1 == "bytes_per_folder" {printf "  per folder:      %d bytes\n", $2}
     $1 == "bytes_per_file" {printf "  per file:        %d bytes\n", $2}' "$work/inner.out"
