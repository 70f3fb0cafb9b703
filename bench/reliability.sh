#!/usr/bin/env bash
# Protocol reliability: games in real XBoard against Debian's fairymax with
# pondering on for both sides, at 40 moves in 10 seconds and at 0:03 + 0.03 s.
# Prints, per time control, the faults of each side: losses on time, illegal
# moves, false claims, crashes and lost connections.
#
#   bench/reliability.sh [GAMES [JOBS]]     (defaults: 100 games, 3 parallel XBoard runs)
#
# The games are played by bench/match.py with the engine build/vexlar. Each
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
mkdir -p "$out"

# XBoard animates every move before it reads the reply and charges the time
# to the side to move: some 80 ms a move here, more than the increment of the
# fast control. Without animation the clocks measure the engines.
xboard="$out/xboard"
cat > "$xboard" <<'WRAPPER'
#!/bin/sh
exec /usr/games/xboard -animateMoving false -animateDragging false -flashCount 0 "$@"
WRAPPER
chmod +x "$xboard"

# The opponent's faults are counted too; they are not the engine's.
python3 "$match" --xboard "$xboard" --games "$games" -j "$jobs" --ponder --tc 0:10 --mps 40 \
  --out "$out/40-moves-in-10s"
python3 "$match" --xboard "$xboard" --games "$games" -j "$jobs" --ponder --tc 0:03 --inc 0.03 \
  --out "$out/3s-plus-0.03s"
