#!/usr/bin/env bash
# The clock under XBoard's default settings, move animation on (which XBoard
# charges to the side that moved, some 70 to 99 ms a move): games against
# Debian's fairymax, pondering off, at 0:10 and 1:00 sudden death over several
# variants and at 40 moves in 30 s. Prints a table row per time control and
# variant: games, score, losses on time of each side, and the lowest clock
# each side had at one of its moves.
#
#   bench/time_control.sh [ENGINE [JOBS]]   (defaults: build/vexlar, 4 parallel XBoard runs)
#
# 8 games a variant at 0:10 and at 1:00 (five variants each), 20 at 40 moves
# in 30 s in normal chess. The games are played by bench/match.py; each
# folder keeps the PGN, XBoard's debug log and the summary.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
engine=$(realpath "${1:-$here/../build/vexlar}")
jobs=${2:-4}
out="$here/matches/time-control-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
variants=(normal capablanca makruk shatranj courier)
runs=()
play() {  # name, then match.py's options
  local name=$1
  shift
  python3 "$here/match.py" --engine "$engine" --engine-name Vexlar --animation -j "$jobs" "$@" \
    --out "$out/$name" > "$out/$name.txt"
  runs+=("$name")
}
for variant in "${variants[@]}"; do
  play "0:10-$variant" --variant "$variant" --games 8 --tc 0:10 --inc 0
done
for variant in "${variants[@]}"; do
  play "1:00-$variant" --variant "$variant" --games 8 --tc 1:00 --inc 0
done
play "40-in-30s-normal" --variant normal --games 20 --tc 0:30 --mps 40
python3 - "$out" "${runs[@]}" <<'TABLE'
import json, os, sys
out = sys.argv[1]
print("| time control | variant | games | Vexlar's score | Vexlar's losses on time | Fairy-Max's losses on time "
      "| Vexlar's lowest clock | Fairy-Max's lowest clock |")
print("|---|---|---|---|---|---|---|---|")
for name in sys.argv[2:]:
    path = os.path.join(out, name, "summary.json")
    if not os.path.exists(path):
        continue
    s = json.load(open(path))
    control, variant = name.rsplit("-", 1)
    control = {"40-in-30s": "40 moves in 30 s"}.get(control, control + " sudden death")
    games = s["wins"] + s["draws"] + s["losses"]
    low = s.get("lowest_clock", {})
    def clock(side):
        return "%.2f s" % low[side] if low.get(side) is not None else "-"
    print("| %s | %s | %d | +%d =%d -%d | %d | %d | %s | %s |" % (
        control, variant, games, s["wins"], s["draws"], s["losses"], s["faults"]["engine"]["loss on time"],
        s["faults"]["opponent"]["loss on time"], clock("engine"), clock("opponent")))
TABLE
echo "output: $out"
