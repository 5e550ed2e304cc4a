#!/bin/bash
# Times the archiver (osvlha, the library's own command) on a 100 MiB mixed tree (source
# text, already-compressed files, random data, 10,000 small files; see bench_lzh_tool):
#   pack      osvlha a   against  zip -6 -r  (and jlha, another -lh5- writer, if installed)
#   unpack    osvlha x   against  lha -x (lhasa), both unpacking the archive osvlha wrote
#   memory    peak resident size packing the tree and a tree twice its size
# and prints the ratios the archiver is held to: archive size at most 1.08 x zip's,
# packing time at most 1.2 x zip's, unpacking time at most 1.0 x lha's, and the same
# peak memory for both trees; with jlha installed, the archive size and the compressed
# data alone against jlha's. Each command runs ROUNDS times (default 3); the best time
# counts. The page cache cannot be dropped here, so every tool reads a warm tree.
#
#   bench/lzh/run.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR holds a Release build with osvlha, bench_lzh_tool and bench_copy_tool (which
# does the measuring) (default: build-release).
set -euo pipefail

build=${1:-build-release}
rounds=${2:-3}
osvlha="$build/bin/osvlha"
maker="$build/bin/bench_lzh_tool"
measurer="$build/bin/bench_copy_tool"
for bin in "$osvlha" "$maker" "$measurer"; do
  [ -x "$bin" ] || { echo "no $bin: build osvlha, bench_lzh_tool and bench_copy_tool in $build first" >&2; exit 2; }
done
osvlha=$(realpath "$osvlha")
maker=$(realpath "$maker")
measurer=$(realpath "$measurer")
for program in zip lha; do
  command -v "$program" >/dev/null || { echo "$program is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-lzh-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "making the mixed tree under $work ..."
"$maker" tree "$work/tree"
mkdir -p "$work/double"
cp -al "$work/tree" "$work/double/one"
cp -al "$work/tree" "$work/double/two"
echo "tree: $(du -sb "$work/tree" | cut -f1) bytes in $(find "$work/tree" -type f | wc -l) files"

# Runs "$@" ROUNDS times after removing $clean; leaves the best time in $best and the
# largest peak resident size (KiB) in $rss.
measure() {
  local clean=$1
  shift
  best="" rss=0
  for ((r = 1; r <= rounds; r++)); do
    rm -rf "$clean"
    local out t k
    out=$("$measurer" measure "$@" 2>&1 >/dev/null) || { echo "failed: $*" >&2; exit 1; }
    read -r t k <<<"$(tail -n 1 <<<"$out")"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    if [ "$k" -gt "$rss" ]; then rss=$k; fi
  done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
size() { stat -c %s "$1"; }
# The compressed data of an archive without its headers: the packed sizes lha lists.
packed() {
  lha v "$1" | awk '{ for (i = 4; i <= NF; i++) if ($i ~ /^-lh.-$/) sum += $(i - 3) } END { print sum + 0 }'
}

measure "$work/o.lzh" "$osvlha" a "$work/o.lzh" "$work/tree"
t_pack=$best rss_pack=$rss
measure "$work/z.zip" sh -c "cd '$work/tree' && zip -6 -r -q '$work/z.zip' ."
t_zip=$best
measure "$work/d.lzh" "$osvlha" a "$work/d.lzh" "$work/double"
rss_double=$rss
lha -t "$work/o.lzh" >/dev/null || { echo "lha -t refuses the archive" >&2; exit 1; }

measure "$work/out-o" "$osvlha" x "$work/o.lzh" "$work/out-o/"
t_unpack=$best
measure "$work/out-l" sh -c "mkdir -p '$work/out-l' && lha -xw='$work/out-l' '$work/o.lzh'"
t_lha=$best
diff -r "$work/tree" "$work/out-o" >/dev/null || { echo "osvlha x did not give back the tree" >&2; exit 1; }

printf '%-34s %12s %10s\n' "" "bytes" "seconds"
printf '%-34s %12s %10s\n' "osvlha a (-lh5-)" "$(size "$work/o.lzh")" "$t_pack"
printf '%-34s %12s %10s\n' "zip -6 -r" "$(size "$work/z.zip")" "$t_zip"
if command -v jlha >/dev/null; then
  measure "$work/j.lzh" sh -c "cd '$work/tree' && jlha -a2o5 '$work/j.lzh' -r . >/dev/null 2>&1"
  printf '%-34s %12s %10s\n' "jlha -a2o5 (another -lh5- writer)" "$(size "$work/j.lzh")" "$best"
fi
printf '%-34s %12s %10s\n' "osvlha x" "" "$t_unpack"
printf '%-34s %12s %10s\n' "lha -x (lhasa)" "" "$t_lha"
echo
echo "archive size / zip's:       $(ratio "$(size "$work/o.lzh")" "$(size "$work/z.zip")")  (at most 1.08)"
echo "packing time / zip's:       $(ratio "$t_pack" "$t_zip")  (at most 1.2)"
echo "unpacking time / lha -x's:  $(ratio "$t_unpack" "$t_lha")  (at most 1.0)"
if [ -f "$work/j.lzh" ]; then
  # jlha stores no permission bits, owner or sub-second times, so its headers are smaller;
  # the data alone shows how well each one compresses.
  echo "archive size / jlha's:      $(ratio "$(size "$work/o.lzh")" "$(size "$work/j.lzh")")  (at most 1.0)"
  echo "compressed data / jlha's:   $(ratio "$(packed "$work/o.lzh")" "$(packed "$work/j.lzh")")  (headers left out)"
fi
echo "peak memory packing the tree: ${rss_pack} KiB; a tree twice its size: ${rss_double} KiB"
