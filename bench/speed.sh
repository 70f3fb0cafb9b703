#!/usr/bin/env bash
# Speed of the three builds against the reference engines, side by side:
# move generation (perft) against Debian's fairy-stockfish, and the search's
# node rate against Debian's fairymax. Every round runs every measurement
# once, in turn, pinned to one core, so that a change in the machine's load
# falls on all of them alike; the table gives the median of the rounds and
# their spread (lowest to highest).
#
#   bench/speed.sh [--rounds N] [--core C] [--build DIR]   (defaults: 3, 2, build)
#
# Perft: the wall time of each whole process on the start positions below
# (Vexlar's perft also counts every depth below the last on the way).
# Search: build/bench/vexlar_search_bench* (the start position and one
# middlegame of every built-in variant, at depth 7), nodes as its thinking
# lines count them (moves searched), split into 8x8 boards and larger ones,
# against bench/fairymax_nps.sh (Fairy-Max's own count of the nodes it
# enters, from its last thinking line) on the variants it plays.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=3
core=2
build=$here/../build
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
fsf=/usr/games/fairy-stockfish
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$core"); fi
builds=("vexlar:" "vexlar-popcnt:-popcnt" "vexlar-sse41:-sse41")
# ours, fairy-stockfish's name, depth
cases=("normal chess 6" "capablanca capablanca 5" "xiangqi xiangqi 5" "grand grand 4" "shatranj shatranj 6")
large_variants=" courier indiangrand janus capablanca gothic xiangqi grand "

raw=$(mktemp)
trap 'rm -f "$raw"' EXIT
now() { date +%s%N; }

for ((round = 1; round <= rounds; ++round)); do
  echo "round $round of $rounds" >&2
  for entry in "${cases[@]}"; do
    read -r ours theirs depth <<<"$entry"
    expected=""
    for b in "${builds[@]}"; do
      name=${b%%:*}
      suffix=${b#*:}
      start=$(now)
      nodes=$("${pin[@]}" "$build/bench/perft$suffix" --variant "$ours" "$depth" | tail -1 | awk '{print $3}')
      echo "perft $ours $name $nodes $(($(now) - start))" >>"$raw"
      expected=$nodes
    done
    start=$(now)
    nodes=$(printf 'uci\nsetoption name UCI_Variant value %s\nposition startpos\ngo perft %s\nquit\n' "$theirs" "$depth" |
      "${pin[@]}" "$fsf" 2>/dev/null | awk '/Nodes searched/ {print $3}')
    echo "perft $ours fairy-stockfish $nodes $(($(now) - start))" >>"$raw"
    [[ $nodes == "$expected" ]] || echo "perft count differs for $ours: $expected against $nodes" >&2
  done
  for b in "${builds[@]}"; do
    name=${b%%:*}
    suffix=${b#*:}
    "${pin[@]}" "$build/bench/vexlar_search_bench$suffix" | awk -v name="$name" -v large="$large_variants" '
      $2 == "start" || $2 == "middlegame" {
        kind = index(large, " " $1 " ") ? "large" : "8x8"
        nodes[kind] += $(NF - 1); ms[kind] += $NF
      }
      END { for (k in nodes) printf "search %s %s %.0f %.0f\n", k, name, nodes[k], ms[k] * 1000000 }' >>"$raw"
  done
  "$here/fairymax_nps.sh" --core "$core" | awk '
    $2 ~ /^[a-z]+$/ && $3 ~ /^[0-9]+$/ {
      kind = ($2 == "normal" || $2 == "shatranj" || $2 == "makruk" || $2 == "knightmate" || $2 == "berolina" ||
              $2 == "spartan") ? "8x8" : "large"
      nodes[kind] += $4; ms[kind] += $5
    }
    END { for (k in nodes) printf "search %s fairymax %.0f %.0f\n", k, nodes[k], ms[k] * 1000000 }' >>"$raw"
done

# Median and spread of the rate per measurement and engine.
python3 - "$raw" "$rounds" <<'TABLE'
import statistics, sys
from collections import defaultdict
rates = defaultdict(list)
nodes_of = {}
for line in open(sys.argv[1]):
    kind, what, engine, nodes, ns = line.split()
    nodes, ns = int(nodes), max(int(ns), 1)
    rates[(kind, what, engine)].append(nodes / (ns / 1e9) / 1e6)
    nodes_of[(kind, what)] = nodes
def cell(key):
    r = sorted(rates[key])
    return "%.1f M (%.1f-%.1f)" % (statistics.median(r), r[0], r[-1]) if r[-1] >= 10 else \
           "%.2f M (%.2f-%.2f)" % (statistics.median(r), r[0], r[-1])
builds = ["vexlar", "vexlar-popcnt", "vexlar-sse41"]
print("Perft, nodes per second, median of %s rounds (lowest-highest):\n" % sys.argv[2])
print("| variant | depth nodes | " + " | ".join(builds) + " | fairy-stockfish | ratio (sse41 / fairy-stockfish) |")
print("|---" * 7 + "|")
for what in dict.fromkeys(w for k, w, e in rates if k == "perft"):
    ref = statistics.median(rates[("perft", what, "fairy-stockfish")])
    ours = statistics.median(rates[("perft", what, "vexlar-sse41")])
    print("| %s | %s | %s | %s | %.2f |" % (what, format(nodes_of[("perft", what)], ","),
          " | ".join(cell(("perft", what, b)) for b in builds), cell(("perft", what, "fairy-stockfish")), ours / ref))
print("\nSearch, nodes per second, median of %s rounds (lowest-highest):\n" % sys.argv[2])
print("| boards | " + " | ".join(builds) + " | fairymax | ratio (vexlar / fairymax) | ratio (sse41 / fairymax) |")
print("|---" * 7 + "|")
for what in ("8x8", "large"):
    ref = statistics.median(rates[("search", what, "fairymax")])
    print("| %s | %s | %s | %.2f | %.2f |" % (what, " | ".join(cell(("search", what, b)) for b in builds),
          cell(("search", what, "fairymax")), statistics.median(rates[("search", what, "vexlar")]) / ref,
          statistics.median(rates[("search", what, "vexlar-sse41")]) / ref))
TABLE
