#!/usr/bin/env bash
# Nodes per second of Debian's Fairy-Max on a fixed list of positions, read
# from its thinking output at a fixed depth, on one core.
# Usage: bench/fairymax_nps.sh [--depth N | --time S] [--core C] [--fairymax PATH]
#   --depth N  the same depth for every position (default: each position's own)
#   --time S   S seconds a position instead of a depth
#   --core C   the core to run on (default 0; taskset pins it where present)
# Prints, per position: variant, depth reached, nodes, milliseconds, nodes per
# second; and last "total NODES nodes MS ms NPS nps". Nodes and time are those
# of Fairy-Max's last thinking line (its time is in centiseconds): it searches
# on after that line without reporting its nodes, so the wall-clock time of
# the whole search would understate its rate.
set -euo pipefail

fairymax=/usr/games/fairymax
depth_all=""
seconds=""
core=0
while (($#)); do
  case $1 in
    --depth) depth_all=$2; shift 2 ;;
    --time) seconds=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --fairymax) fairymax=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

# name, variant, depth, moves from the start (Fairy-Max takes no setboard).
positions=(
  "normal-start normal 8 -"
  "normal-middle normal 8 e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 c2c3 d7d6 e1g1 e8g8 b1d2 a7a6"
  "capablanca-start capablanca 7 -"
  "capablanca-middle capablanca 7 e2e4 e7e5 i1h3 i8h6 b1c3 b8c6 d2d3 d7d6 c1d2 c8d7 h1i3 h8i6"
  "gothic-start gothic 7 -"
  "janus-start janus 7 -"
  "courier-start courier 8 -"
  "shatranj-start shatranj 10 -"
  "makruk-start makruk 8 -"
  "knightmate-start knightmate 8 -"
  "berolina-start berolina 7 -"
  "spartan-start spartan 8 -"
)

pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$core"); fi

total_nodes=0
total_ms=0
printf '%-18s %-11s %5s %12s %8s %10s\n' position variant depth nodes ms nps
for entry in "${positions[@]}"; do
  read -r name variant depth moves <<<"$entry"
  depth=${depth_all:-$depth}
  coproc FMAX { exec "${pin[@]}" "$fairymax" 2>&1; }
  {
    printf 'xboard\nprotover 2\nnew\nvariant %s\nforce\n' "$variant"
    [[ $moves == - ]] || printf '%s\n' $moves
    printf 'post\n'
    # Without a clock of its own Fairy-Max would stop early on its default one.
    if [[ -n $seconds ]]; then printf 'st %s\n' "$seconds"; else printf 'st 100000\nsd %s\n' "$depth"; fi
    printf 'ping 1\n'
  } >&"${FMAX[1]}"
  # The pong tells that the set-up is done, so the clock starts with "go".
  line=""
  while [[ $line != "pong 1" ]]; do
    read -r -t 30 line <&"${FMAX[0]}" || { echo "$name: no answer to ping" >&2; kill "$FMAX_PID"; exit 1; }
    [[ $line == Illegal* ]] && { echo "$name: Fairy-Max refused a move: $line" >&2; kill "$FMAX_PID"; exit 1; }
  done
  printf 'go\n' >&"${FMAX[1]}"
  last=""
  while :; do
    read -r -t 600 line <&"${FMAX[0]}" || { echo "$name: no move" >&2; kill "$FMAX_PID"; exit 1; }
    [[ $line == move\ * ]] && break
    # A thinking line: depth score time(centiseconds) nodes principal variation.
    if [[ $line =~ ^[[:space:]]*[0-9]+[[:space:]]+-?[0-9]+[[:space:]]+[0-9]+[[:space:]]+[0-9]+ ]]; then last=$line; fi
  done
  printf 'quit\n' >&"${FMAX[1]}"
  wait "$FMAX_PID" 2>/dev/null || true
  read -r reached _ centiseconds nodes _ <<<"$last"
  ms=$((centiseconds * 10))
  ((ms > 0)) || ms=1
  printf '%-18s %-11s %5s %12s %8s %10s\n' "$name" "$variant" "$reached" "$nodes" "$ms" $((nodes * 1000 / ms))
  total_nodes=$((total_nodes + nodes))
  total_ms=$((total_ms + ms))
done
echo "total $total_nodes nodes $total_ms ms $((total_nodes * 1000 / total_ms)) nps"
