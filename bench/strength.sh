#!/usr/bin/env bash
# Playing strength against Debian's fairymax at 0:10 + 0.1 s, pondering off,
# in the variants both engines play (Berolina with XBoard's legality testing
# off, as XBoard does not know its rules). Prints a table row per variant:
# opponent, games, score and the faults of each side.
#
#   bench/strength.sh [GAMES [JOBS [ENGINE]]]   (defaults: 20 games a variant,
#                                                5 parallel XBoard runs, build/vexlar)
#
# The games are played by bench/match.py; each variant's folder keeps the
# PGN, XBoard's debug log and the summary.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
games=${1:-20}
jobs=${2:-5}
engine=${3:-$here/../build/vexlar}
out="$here/matches/strength-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
variants=(normal capablanca gothic janus courier makruk shatranj knightmate spartan berolina)
for variant in "${variants[@]}"; do
  legality=()
  [[ $variant == berolina ]] && legality=(--no-legality)
  python3 "$here/match.py" --engine "$engine" --engine-name Vexlar --variant "$variant" --games "$games" \
    -j "$jobs" --tc 0:10 --inc 0.1 "${legality[@]}" --out "$out/$variant" > "$out/$variant.txt"
done
python3 - "$out" "${variants[@]}" <<'TABLE'
import json, os, sys
out = sys.argv[1]
def faults(side):
    return ", ".join("%d %s" % (n, kind) for kind, n in side.items() if n) or "none"
print("| variant | opponent | games | Vexlar's score | Vexlar's faults | opponent's faults |")
print("|---|---|---|---|---|---|")
points = played = 0
for name in sys.argv[2:]:
    path = os.path.join(out, name, "summary.json")
    if not os.path.exists(path):
        continue
    s = json.load(open(path))
    games = s["wins"] + s["draws"] + s["losses"]
    points += s["wins"] + s["draws"] / 2
    played += games
    print("| %s | %s | %d | +%d =%d -%d (%.1f%%) | %s | %s |" % (
        s["variant"], s["opponent"], games, s["wins"], s["draws"], s["losses"], s["percent"],
        faults(s["faults"]["engine"]), faults(s["faults"]["opponent"])))
if played:
    print("overall: %.1f of %d points (%.1f%%)" % (points, played, 100.0 * points / played))
TABLE
