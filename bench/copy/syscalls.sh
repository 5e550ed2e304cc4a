#!/bin/bash
# Counts the system calls per file of `ostrivane-cli run` against cp -a and rsync -a on
# one tree (strace -f -c), for a fresh copy and for the run again with nothing changed:
# the cost that run.sh times, broken down by call. Each line shows the calls per file
# and, for the copying runs, the calls that come to at least 0.5 per file.
#
#   bench/copy/syscalls.sh [BUILD_DIR] [FILES] [FOLDERS]
#
# BUILD_DIR holds ostrivane-cli and bench_copy_tool (default: build-release); the tree
# has FILES files (default 2,000) in FOLDERS folders (default 100).
set -euo pipefail

build=${1:-build-release}
files=${2:-2000}
folders=${3:-100}
. "$(dirname "$0")/common.sh" strace rsync

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-syscalls-XXXXXX")
trap 'rm -rf "$work"' EXIT
export OSTRIVANE_HOME="$work/home"
mkdir -p "$OSTRIVANE_HOME" "$work/logs" "$work/tree"
"$tool" tree "$work/tree" "$folders" "$files"
"$cli" new "$work/a.qvn" --force >/dev/null
"$cli" add "$work/a.qvn" --src "$work/tree" --dst "$work/dst" --set m_bConfirmOverwrite=0 \
  --set m_bConfirmDelete=0 --set m_nLogPlace=3 --set "m_strLogDir=$work/logs" --set m_bLogOpen=0 >/dev/null

# Runs a command under strace and prints its calls per file; with "detail", also the
# calls that come to at least 0.5 per file, most first.
count() {
  local label=$1 detail=$2
  shift 2
  strace -f -c -o "$work/count.txt" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk -v label="$label" -v files="$files" '$NF == "total" { printf "  %-34s %6.1f calls per file\n", label, $(NF - 2) / files }' \
    "$work/count.txt"
  [ "$detail" = detail ] || return 0
  awk -v files="$files" 'NF >= 5 && $1 ~ /^[0-9.]+$/ && $NF != "total" && $4 / files >= 0.5 { printf "%s %.1f\n", $NF, $4 / files }' \
    "$work/count.txt" | sort -k2,2nr -k1,1 | awk '{ line = line " " $1 " " $2 } END { print "     " line }'
}

echo "$files files in $folders folders"
echo "fresh copy into an empty destination:"
rm -rf "$work/dst"
count "ostrivane-cli run" detail "$cli" run "$work/a.qvn" --quiet
rm -rf "$work/dst"
count "cp -a" detail cp -a "$work/tree" "$work/dst"
rm -rf "$work/dst"
count "rsync -a (all processes)" detail rsync -a "$work/tree/" "$work/dst/"
echo "the same run again, nothing changed:"
count "ostrivane-cli run" plain "$cli" run "$work/a.qvn" --quiet
count "rsync -a (all processes)" plain rsync -a "$work/tree/" "$work/dst/"
