#!/usr/bin/env bash
# On a fresh Debian machine: installs the dependencies, builds the desktop program and
# ostrivane-cli, and runs the program's main job: a sample copy list over a sample tree
# in build/sample, run through ostrivane-cli as a test run, as a real run, and again
# after some changes, printing the totals of each run. The desktop program then opens
# the same list with: build/bin/ostrivane build/sample/sample.qvn
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The programs only; scripts/test.sh builds the tests when first run.
scripts/build.sh ostrivane ostrivane-cli
cli="$PWD/build/bin/ostrivane-cli"
"$cli" --version

sample="$PWD/build/sample"
rm -rf "$sample"
mkdir -p "$sample/home" "$sample/source/docs/notes" "$sample/source/photos" "$sample/source/cache" \
  "$sample/backup"
# The sample's own settings folder: nothing of the user's is read or written.
export OSTRIVANE_HOME="$sample/home"

printf 'Ostrivane sample\n' >"$sample/source/readme.txt"
printf '議事録\n' >"$sample/source/docs/notes/会議.txt"
printf 'draft %s\n' 1 2 3 >"$sample/source/docs/draft.txt"
head -c 200000 /dev/urandom >"$sample/source/photos/photo1.jpg"
head -c 300000 /dev/urandom >"$sample/source/photos/photo2.jpg"
printf 'scratch\n' >"$sample/source/cache/scratch.tmp"
printf 'left over\n' >"$sample/backup/old.txt"

doc="$sample/sample.qvn"
"$cli" new "$doc" >/dev/null
# One item: mirror the source into the backup, leaving out *.tmp files, without
# confirmations; its result log goes to the settings folder.
"$cli" add "$doc" --src "$sample/source" --dst "$sample/backup" --ignore "*.tmp" \
  --set m_bDelDst=1 --set m_bConfirmOverwrite=0 --set m_bConfirmDelete=0 >/dev/null

echo
echo "== test run (nothing changes)"
"$cli" run "$doc" --test --quiet
echo
echo "== run"
"$cli" run "$doc" --quiet
echo
echo "== run after changing a file and removing one"
sleep 3  # times within two seconds count as equal (m_bTwoSec)
printf 'draft 4\n' >>"$sample/source/docs/draft.txt"
rm "$sample/source/photos/photo1.jpg"
"$cli" run "$doc" --quiet
echo
echo "The sample is in $sample (the result log in $sample/home)."
echo "To see it in the desktop program: OSTRIVANE_HOME=$sample/home build/bin/ostrivane $doc"
