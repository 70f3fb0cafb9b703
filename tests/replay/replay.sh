#!/usr/bin/env bash
# Replays a saved game through XBoard into the engine and judges the replay.
# With "-" for the game XBoard only starts a game of the variant: the start
# position it then saves must be the engine's.
#   replay.sh REPLAY_CHECK ENGINE GAME.pgn VARIANT LEGALITY DISPLAY [FAIRY_CHOICE [VARIANT_FILE]]
# VARIANT is the name chosen in XBoard, LEGALITY "true" or "false" for its
# legality testing, DISPLAY the first X display number to try, FAIRY_CHOICE
# the engine's "Variant fairy selects" value and VARIANT_FILE the engine's
# argument.
set -u
check=$1 engine=$2 game=$3 variant=$4 legality=$5 display=$6
fairy_choice=${7:-} variant_file=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
xboard=$(command -v xboard || echo /usr/games/xboard)

work=$(mktemp -d)
[[ -n ${REPLAY_KEEP:-} ]] && echo "work: $work" || trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

# XBoard asks the side to move for a move once the saved moves are played;
# that must be the idle opponent, so the engine takes the other side.
load=()
if [[ $game == - ]]; then
  game="$work/empty.pgn"
  echo '*' >"$game"
else
  load=(-lgf "$game")
fi
plies=$("$check" plies "$game") || exit 1
first_plays_black=true
((plies % 2)) && first_plays_black=false

first="$engine${variant_file:+ $variant_file}"
options=()
[[ -n $fairy_choice ]] && options=(-firstOptions "Variant fairy selects=$fairy_choice")

# XBoard loads a game given at start-up before it reads the engine's set-up
# line, so for a variant it learns from the engine it is told up front what
# that line tells it: pieces, board and hand. The line itself must still be
# taken (the judge checks XBoard's log).
opponent_variants="$variant,fairy,normal"
setup=$( {
  printf 'xboard\nprotover 2\n'
  [[ -n $fairy_choice ]] && printf 'option Variant fairy selects=%s\n' "$fairy_choice"
  printf 'variant %s\nquit\n' "$variant"
} | $first 2>/dev/null | grep -m1 '^setup (' )
if [[ $setup =~ ^setup\ \(([^\)]*)\)\ ([0-9]+)x([0-9]+)\+([0-9]+)_([a-z]+)\  ]]; then
  ((${#load[@]})) && options+=(-pieceToCharTable "${BASH_REMATCH[1]}" -boardWidth "${BASH_REMATCH[2]}"
                               -boardHeight "${BASH_REMATCH[3]}" -holdingsSize "${BASH_REMATCH[4]}")
  opponent_variants+=",${BASH_REMATCH[2]}x${BASH_REMATCH[3]}+${BASH_REMATCH[4]}_${BASH_REMATCH[5]}"
fi

# XBoard saves its settings into the real user's ~/.xboardrc whatever HOME
# says; the replay must leave the user's own settings alone.
for attempt in 1 2 3; do
  rm -f "$work/log" "$work/final.fen"
  HOME="$work/home" setsid xvfb-run -a -n $((display + 20 * (attempt - 1))) "$xboard" \
    -debug -nameOfDebugFile "$work/log" \
    -fcp "$first" -fd "$work" -scp "sh $here/idle_engine.sh $opponent_variants" -sd "$work" \
    "${options[@]}" -mm -mg 1 -variant "$variant" "${load[@]}" -timeDelay 0 \
    -tc 0:03 -autoCallFlag true -firstPlaysBlack "$first_plays_black" -testLegality "$legality" \
    -spf "$work/final.fen" -popupExitMessage false -popupMoveErrors false -saveSettingsOnExit false \
    >"$work/output" 2>&1 </dev/null &
  pid=$!
  # A replay takes seconds; a machine under load gets two minutes.
  for ((waited = 0; waited < 1200; ++waited)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -- -"$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # A display taken by a parallel run makes Xvfb fail to start: try the next.
  grep -q 'Xvfb failed\|cannot open display\|Can.t open display' "$work/output" || break
done

if ((plies == 0)); then
  : >>"$work/final.fen"
elif [[ ! -s $work/final.fen ]]; then
  echo "XBoard saved no final position"
  grep -v aplay "$work/output" | tail -20
  exit 1
fi
"$check" check "$game" "$work/log" "$work/output" "$work/final.fen" ${variant_file:+"$variant_file"}
status=$?
((status)) && grep -v aplay "$work/output" | tail -20
exit $status
