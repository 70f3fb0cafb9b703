#!/usr/bin/env bash
# Perft speed of this engine against Debian's fairy-stockfish on the same
# start positions, one core each, in the same run.
# Usage: bench/compare_perft.sh [path to perft] [path to fairy-stockfish]
set -euo pipefail
perft=${1:-./build/bench/perft}
fsf=${2:-/usr/games/fairy-stockfish}
cases=("normal chess 6" "capablanca capablanca 5" "xiangqi xiangqi 5" "grand grand 4" "shatranj shatranj 6")

now() { date +%s%N; }
printf '%-11s %5s %12s %12s %12s %7s\n' variant depth nodes vexlar_nps fsf_nps ratio
for entry in "${cases[@]}"; do
  read -r ours theirs depth <<<"$entry"
  start=$(now)
  line=$("$perft" --variant "$ours" "$depth" | tail -1)
  ours_ns=$(($(now) - start))
  nodes=$(awk '{print $3}' <<<"$line")
  start=$(now)
  fsf_nodes=$(printf 'uci\nsetoption name UCI_Variant value %s\nposition startpos\ngo perft %s\nquit\n' "$theirs" "$depth" |
    "$fsf" 2>/dev/null | awk '/Nodes searched/ {print $3}')
  fsf_ns=$(($(now) - start))
  [[ $nodes == "$fsf_nodes" ]] || echo "count differs for $ours: $nodes against $fsf_nodes" >&2
  awk -v v="$ours" -v d="$depth" -v n="$nodes" -v a="$ours_ns" -v b="$fsf_ns" \
    'BEGIN { x = n / (a / 1e9); y = n / (b / 1e9); printf "%-11s %5d %12d %12.0f %12.0f %7.2f\n", v, d, n, x, y, x / y }'
done
