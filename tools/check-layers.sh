#!/usr/bin/env bash
# Checks that every include follows the layer order of src/layers.txt. A file of
# src/<layer>/, tests/<layer>/ or tests/support/<layer>/ includes only from its own layer
# and the layers below it ("core/text.h", "engine/folder.h", and the test helpers as
# "support/temp_dir.h"); the program never includes a test helper; the other folders of
# tests/ hold whole-program tests, which may include from every layer. Includes are
# written from src/ or tests/, never relative to the including file.
#
#   tools/check-layers.sh [CHECKOUT]     (default: the checkout that holds this script)
#
# Prints every include against the order as file:line and exits 1 when there is one.
# The build refuses such includes as well (each layer sees only its own include roots);
# this check names the rule, and also covers headers that nothing compiles yet.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
table=src/layers.txt
[ -f "$table" ] || { echo "no $table in $PWD" >&2; exit 2; }

mapfile -t files < <(find src tests -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
helpers=$(find tests/support -mindepth 2 -maxdepth 2 -type f -name '*.h' 2>/dev/null | LC_ALL=C sort)

awk -v table="$table" -v helpers="$helpers" '
function fail(where, text) { print where ": " text; failures++ }

# The layers that a file of layer l may include from, for the messages.
function seen_by(l,    i, text) {
  text = ""
  for (i = 1; i <= count; i++)
    if ((l, layer[i]) in sees) text = text (text == "" ? "" : ", ") layer[i]
  return text
}

# The layer a file belongs to: a layer name, "*" for the whole-program tests, "?" when
# the file lies outside every layer (reported once, its includes then unchecked).
function owner_of(path,    p, n) {
  n = split(path, p, "/")
  program = (p[1] == "src")
  if (p[1] == "src") {
    if (n == 2) { fail(path, "a file directly in src/ belongs to no layer"); return "?" }
    if (!(p[2] in order)) { fail(path, "src/" p[2] " is not a layer of " table); return "?" }
    return p[2]
  }
  if (p[2] == "support") {
    if (n == 3) { fail(path, "a test helper belongs in tests/support/<the lowest layer it needs>/"); return "?" }
    if (!(p[3] in order)) { fail(path, "tests/support/" p[3] " is not named after a layer of " table); return "?" }
    return p[3]
  }
  return (p[2] in order) ? p[2] : "*"
}

BEGIN {
  n = split(helpers, list, "\n")
  for (i = 1; i <= n; i++) {
    split(list[i], p, "/")
    if (p[4] in helper) fail(list[i], "a second helper named " p[4] " (the other in tests/support/" helper[p[4]] "/)")
    else helper[p[4]] = p[3]
  }
}

# The table: a layer per line, then the layers it is built on, each declared before it.
FILENAME == table {
  sub(/#.*/, "")
  if (NF == 0) next
  name = $1
  if (name in order) { fail(table ":" FNR, "the layer " name " is declared twice"); next }
  order[name] = ++count
  layer[count] = name
  sees[name, name] = 1
  for (i = 2; i <= NF; i++) {
    if (!($i in order) || $i == name) {
      fail(table ":" FNR, name " is built on " $i ", which is not a layer declared before it")
      continue
    }
    for (l in order)
      if (($i, l) in sees) sees[name, l] = 1
  }
  next
}

FNR == 1 { files++; owner = owner_of(FILENAME) }

/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
  text = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
  quote = substr(text, 1, 1)
  text = substr(text, 2)
  end = index(text, quote == "<" ? ">" : "\"")
  if (end == 0) next
  path = substr(text, 1, end - 1)
  slash = index(path, "/")
  first = slash ? substr(path, 1, slash - 1) : ""
  # <vector>, <sys/stat.h>, <gtest/gtest.h>: not ours.
  if (quote == "<" && !(first in order) && first != "support") next
  includes++
  where = FILENAME ":" FNR
  if (path ~ /(^|\/)\.\.?(\/|$)/) { fail(where, "\"" path "\": includes are written from src/ or tests/, without . or .."); next }
  if (first == "") { fail(where, "\"" path "\": includes are written from src/ or tests/, as \"layer/file.h\""); next }
  if (owner == "?") next
  if (first == "support") {
    if (program) { fail(where, "\"" path "\": the program never includes a test helper"); next }
    name = substr(path, slash + 1)
    if (!(name in helper)) { fail(where, "\"" path "\": there is no tests/support/<layer>/" name); next }
    target = helper[name]
  } else if (first in order) {
    target = first
  } else {
    fail(where, "\"" path "\": " first " is not a layer of " table)
    next
  }
  if (owner != "*" && !((owner, target) in sees))
    fail(where, "\"" path "\" is of the layer " target ", above " owner " (" owner " sees " seen_by(owner) ")")
}

END {
  if (count == 0) fail(table, "declares no layer")
  if (includes == 0) fail(".", "no include of the program was found: nothing was checked")
  if (failures) {
    print failures " include(s) or file(s) against the layer order of " table
    exit 1
  }
  print "layer order kept: " includes " includes in " files " files"
}
' "$table" "${files[@]}"
