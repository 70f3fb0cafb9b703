#!/usr/bin/env python3
"""Games in XBoard's fischerandom, legality testing on, the engine against
itself, from positions in which the side to move must castle: its only legal
move, or its only mate. Between them they castle with both colours on both
wings, with a king that stays on its square, a king and rook that swap
squares and a king that moves away from its rook. XBoard must take every
castling the engine sends, pass it on to the other engine by the same name,
and finish every game with no fault of either side.

Usage: fischerandom_castling_test.py ENGINE XBOARD OUTPUT_FOLDER
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Start position, the castling the side to move must play.
POSITIONS = [
    # King-side, white: the king stays on g1, the rook goes to f1 (its only move).
    ("k4r2/8/8/8/8/7p/7P/6KR w H - 0 1", "O-O"),
    # King-side, black: king and rook swap f8 and g8 (its only move).
    ("5krb/6p1/6P1/8/8/8/8/K3R3 b g - 0 1", "O-O"),
    # Queen-side, white: the king goes from b1 to c1, away from its rook, which mates on d1.
    ("2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "O-O-O"),
    # Queen-side, black: king and rook swap c8 and d8 (its only move).
    ("1brk4/p1p5/P1P5/8/8/8/8/K3R3 b c - 0 1", "O-O-O"),
]


def games_in_log(path):
    """Per game of XBoard's debug log: whether the first engine has white,
    and the lines from its "New game" on."""
    games, current = [], None
    for line in open(path, errors="replace"):
        new = re.match(r"New game \(\d+\): .* \(([wb])\)$", line.rstrip("\n"))
        if new:
            current = []
            games.append((new.group(1) == "w", current))
        elif current is not None:
            current.append(line.rstrip("\n"))
    return games


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    engine, xboard, out = os.path.abspath(argv[1]), argv[2], os.path.abspath(argv[3])
    os.makedirs(out, exist_ok=True)
    positions = os.path.join(out, "positions.fen")
    with open(positions, "w") as fens:
        fens.write("".join(fen + "\n" for fen, _ in POSITIONS))
    command = [sys.executable, os.path.join(ROOT, "bench", "match.py"), "--engine", engine, "--opponent", "self",
               "--variant", "fischerandom", "--games", str(len(POSITIONS)), "--tc", "0:10", "--inc", "0.2",
               "--strict", "--timeout", "500", "--xboard", xboard, "--out", os.path.join(out, "match"),
               # One position a game, in order; a game that goes on long after
               # its castling is called a draw.
               "--xboard-arg=-lpf", "--xboard-arg=" + positions, "--xboard-arg=-lpi", "--xboard-arg=-1",
               "--xboard-arg=-adjudicateDrawMoves", "--xboard-arg=20"]
    match = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=600)
    sys.stdout.write(match.stdout)
    problems = [] if match.returncode == 0 else ["the match reports a fault or an unfinished game"]

    log = os.path.join(out, "match", "run-1", "debug.log")
    games = games_in_log(log) if os.path.exists(log) else []
    if len(games) != len(POSITIONS):
        problems.append("%d games in XBoard's log, expected %d" % (len(games), len(POSITIONS)))
    for number, ((fen, castling), (first_white, lines)) in enumerate(zip(POSITIONS, games), 1):
        white_to_move = fen.split()[1] == "w"
        mover, other = ("first ", "second") if first_white == white_to_move else ("second", "first ")
        moves = [m.group(2) for m in (re.match(r"\d+ <(first |second): move (\S+)$", l) for l in lines) if m]
        if not moves or moves[0] != castling:
            problems.append("game %d (%s): first move %s, expected %s" % (number, fen, moves[:1], castling))
        if not any(re.match(r"\d+ <%s: move %s$" % (mover, castling), l) for l in lines):
            problems.append("game %d: the side to move never sent %s" % (number, castling))
        if not any(re.match(r"\d+ >%s: %s$" % (other, castling), l) for l in lines):
            problems.append("game %d: XBoard did not pass %s on to the other engine" % (number, castling))
        refused = [l for l in lines if re.search(r"<(first |second): (Illegal move|Error)", l)]
        if refused:
            problems.append("game %d: an engine refused a move: %s" % (number, refused[0]))
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
