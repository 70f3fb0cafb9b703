#!/usr/bin/env bash
# Protocol reliability: games in real XBoard against Debian's fairymax with
# pondering on for both sides, at 40 moves in 10 seconds and at 0:03 + 0.03 s.
# Prints, per time control, the faults of each side: losses on time, illegal
# moves, false claims, crashes and lost connections.
#
#   bench/reliability.sh [GAMES [JOBS]]     (defaults: 100 games, 3 parallel XBoard runs)
#
# The games are played by bench/match.py; the engine is build/vexlar. Each
# side thinks on the other's time, so every run keeps two cores busy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
games=${1:-100}
jobs=${2:-3}
match="$here/match.py"
if [[ ! -f $match ]]; then
  echo "bench/match.py, which plays the games, is missing" >&2
  exit 1
fi
out="$here/matches/reliability-$(date +%Y%m%d-%H%M%S)"
# The opponent's faults are counted too, but they are not the engine's:
# fairymax itself loses on time at the fast control.
python3 "$match" --games "$games" -j "$jobs" --ponder --tc 0:10 --mps 40 --out "$out/40-moves-in-10s"
python3 "$match" --games "$games" -j "$jobs" --ponder --tc 0:03 --inc 0.03 --out "$out/3s-plus-0.03s"
