#!/bin/bash
# Times `ostrivane-cli run` against cp -a and rsync -a on the same trees:
#   (a) 20,000 files of 1 to 64 KiB in 1,000 folders, copied into an empty destination;
#   (b) the same run again with nothing changed;
#   (c) one file of 1 GiB, copied into an empty destination.
# The run uses a document made with the CLI: one item, its result log written into a
# file, confirmations off, the default 1 MiB work buffer. Each tool runs ROUNDS times
# (default 3) and the best time counts; the destination is removed before every fresh
# copy. The page cache cannot be dropped here, so every tool reads a warm source.
#
#   bench/copy/run.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR holds a Release build with ostrivane-cli and bench_copy_tool (default:
# build-release). bench/copy/syscalls.sh counts the system calls per file behind these
# times.
set -euo pipefail

build=${1:-build-release}
rounds=${2:-3}
. "$(dirname "$0")/common.sh" rsync

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-copy-XXXXXX")
trap 'rm -rf "$work"' EXIT
export OSTRIVANE_HOME="$work/home"
mkdir -p "$OSTRIVANE_HOME" "$work/logs" "$work/tree" "$work/big"

echo "making 20,000 files in 1,000 folders and one 1 GiB file under $work ..."
"$tool" tree "$work/tree" 1000 20000
"$tool" big "$work/big/one.dat" 1024

# A document copying $1 to $2 with the extra fields given.
make_doc() {
  local doc=$1 src=$2 dst=$3
  shift 3
  "$cli" new "$doc" --force >/dev/null
  local fields=(--set m_bConfirmOverwrite=0 --set m_bConfirmDelete=0 --set m_nLogPlace=3
                --set "m_strLogDir=$work/logs" --set m_bLogOpen=0)
  for field in "$@"; do fields+=(--set "$field"); done
  "$cli" add "$doc" --src "$src" --dst "$dst" "${fields[@]}" >/dev/null
}
make_doc "$work/a.qvn" "$work/tree" "$work/dst"
make_doc "$work/a-nolog.qvn" "$work/tree" "$work/dst" m_bLog=0
make_doc "$work/c.qvn" "$work/big" "$work/dst"

# Runs a command ROUNDS times (fresh: the destination removed before each) and leaves
# the best time in $best and the largest peak RSS in $rss (KiB).
measure() {
  local fresh=$1
  shift
  best="" rss=0
  for ((r = 1; r <= rounds; r++)); do
    [ "$fresh" = fresh ] && rm -rf "$work/dst"
    sync
    local out
    out=$("$tool" measure "$@" 2>&1 >/dev/null) || { echo "failed: $*" >&2; exit 1; }
    read -r t k <<<"$out"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    if [ "$k" -gt "$rss" ]; then rss=$k; fi
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
line() { printf '  %-34s %8.3f s   peak RSS %6d KiB\n' "$1" "$2" "$3"; }

echo
echo "(a) 20,000 files of 1-64 KiB in 1,000 folders into an empty destination (best of $rounds)"
measure fresh cp -a "$work/tree" "$work/dst"; cp_a=$best; line "cp -a" "$best" "$rss"
measure fresh rsync -a "$work/tree/" "$work/dst/"; rsync_a=$best; line "rsync -a" "$best" "$rss"
measure fresh "$cli" run "$work/a.qvn" --quiet; ost_a=$best; ost_a_rss=$rss
line "ostrivane-cli run" "$best" "$rss"
measure fresh "$cli" run "$work/a.qvn" --quiet --single-pass; line "ostrivane-cli run --single-pass" "$best" "$rss"
measure fresh "$cli" run "$work/a-nolog.qvn" --quiet; ost_nolog=$best; line "ostrivane-cli run, logging off" "$best" "$rss"
log_bytes=$(stat -c %s "$work/logs/osv@log.txt")
echo "  ratio to rsync -a: $(ratio "$ost_a" "$rsync_a")   (target <= 1.0)"
echo "  ratio to cp -a:    $(ratio "$ost_a" "$cp_a")   (target <= 1.3)"
echo "  peak RSS:          $((ost_a_rss / 1024)) MiB   (target < 64 MiB)"
echo "  result log:        $log_bytes bytes; run with it / without it: $(ratio "$ost_a" "$ost_nolog")"

echo
echo "(b) the same run again, nothing changed (best of $rounds)"
rm -rf "$work/dst"
cp -a "$work/tree" "$work/dst"
measure again rsync -a "$work/tree/" "$work/dst/"; rsync_b=$best; line "rsync -a" "$best" "$rss"
measure again "$cli" run "$work/a.qvn" --quiet; ost_b=$best; line "ostrivane-cli run" "$best" "$rss"
measure again "$cli" run "$work/a.qvn" --quiet --single-pass; line "ostrivane-cli run --single-pass" "$best" "$rss"
echo "  ratio to rsync -a: $(ratio "$ost_b" "$rsync_b")   (target <= 1.0)"

echo
echo "(c) one 1 GiB file into an empty destination (best of $rounds)"
measure fresh cp -a "$work/big" "$work/dst"; cp_c=$best; line "cp -a" "$best" "$rss"
measure fresh "$cli" run "$work/c.qvn" --quiet; ost_c=$best; line "ostrivane-cli run" "$best" "$rss"
echo "  ratio to cp -a:    $(ratio "$ost_c" "$cp_c")   (target <= 1.1)"
