#!/usr/bin/env bash
# Fails when an include in src/ or tests/<layer>/ runs upward or sideways against the layer table
# (scripts/layers.txt). Usage: check-layers.sh [ROOT]  (default: the checkout holding this script).
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
table="$(dirname "$0")/layers.txt"
cd "$root"
{ grep -v '^#' "$table"; echo '---'
  grep -rno --include='*.h' --include='*.cpp' '^#include "[^"]*"' src tests | tr -d '"'; } |
awk '
  function layer(p,   best, n) {  # the longest table entry that is a folder prefix of p
    best = ""
    for (n in rank) if (index(p, n "/") == 1 && length(n) > length(best)) best = n
    return best
  }
  $0 == "---" { body = 1; next }
  !body {
    side = sub(/^side: */, "")
    if (NF) {
      r++
      for (i = 1; i <= NF; i++) {  # "name+side" also grants that side layer to name
        g = split($i, part, "+"); rank[part[1]] = r; isSide[part[1]] = side
        for (k = 2; k <= g; k++) grant[part[1], part[k]] = 1
      }
    }
    next
  }
  {
    split($0, f, ":"); file = f[1]; line = f[2]; inc = substr(f[3], 10)
    test = file ~ /^tests\//
    p = file; sub(/^(src|tests)\//, "", p)
    if (test && p ~ /^support\//) next            # test helpers span the layers
    from = layer(p)
    if (from == "" && !test) { printf "%s: not in a layer of the table\n", file; bad = 1; next }
    if (from == "") next
    to = layer(inc)
    if (to == "") {
      if (!test && inc ~ /\// && inc !~ /^support\//) { printf "%s:%s: \"%s\" is in no layer\n", file, line, inc; bad = 1 }
      next
    }
    if (to == from) next
    ok = rank[to] < rank[from]
    if (isSide[to] && !test && from !~ /^app\// && !((from, to) in grant)) ok = 0
    if (test && isSide[to]) ok = 1
    if (test && from ~ /^app\//) ok = 1
    if (!ok) { printf "%s:%s: %s includes %s (\"%s\")\n", file, line, from, to, inc; bad = 1 }
  }
  END { exit bad }'
