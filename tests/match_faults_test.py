#!/usr/bin/env python3
"""The match summary against what XBoard really does: a stand-in engine
commits one fault in each of two games against Fairy-Max (or dies in the
first), as the engine under test or as its opponent, and the summary must
put it in the right column, once, and leave a game the opponent did not play
out out of the score.

Usage: match_faults_test.py OUTPUT_FOLDER
"""
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

BENCH = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "bench")

# (side of the stand-in, its fault): its faults by kind, games void, games
# left without a result, whether XBoard waits at the time bound, the
# engine's wins, --strict's exit status.
CASES = {
    ("engine", "illegal"): ({"illegal move": 2}, 0, 0, False, 0, 1),
    ("engine", "late"): ({"loss on time": 2}, 0, 0, False, 0, 1),
    ("engine", "claim"): ({"false claim": 2}, 0, 0, False, 0, 1),
    ("engine", "illegal-claim"): ({"false claim": 2}, 0, 0, False, 0, 1),
    # A dead engine loses on time, and XBoard gives up the match when it
    # next writes to it: one crash.
    ("engine", "exit"): ({"crash": 1}, 0, 1, False, 0, 1),
    ("engine", "crash"): ({"crash": 1}, 0, 1, False, 0, 1),
    # XBoard's write of the reply fails and ends the game: still one crash.
    ("engine", "vanish"): ({"crash": 1}, 0, 1, False, 0, 1),
    # XBoard waits for the silent engine's "pong" until the run's time bound.
    ("engine", "hangup"): ({"lost connection": 1}, 0, 1, True, 0, 1),
    # The opponent's loss on time is a game played and won.
    ("opponent", "late"): ({"loss on time": 2}, 0, 0, False, 2, 0),
    # A game the opponent lost by dying is void, and XBoard then waits for
    # the dead one's "pong".
    ("opponent", "exit"): ({"crash": 1}, 1, 1, True, 0, 1),
    ("opponent", "crash"): ({"crash": 1}, 1, 1, True, 0, 1),
    ("opponent", "vanish"): ({"crash": 1}, 1, 1, False, 0, 1),
    ("opponent", "hangup"): ({"lost connection": 1}, 1, 1, True, 0, 1),
}


def play(out, case):
    side, fault = case
    folder = os.path.join(out, "%s-%s" % case)
    stand_in = "%s %s %s" % (sys.executable, os.path.join(BENCH, "fault_engine.py"), fault)
    if side == "engine":
        seats = ["--engine", stand_in, "--engine-name", "fault"]
    else:
        seats = ["--engine", "fairymax", "--opponent", stand_in, "--opponent-name", "fault"]
    # Where both games end, each has an XBoard run of its own: the colours
    # must alternate over the runs as they do within one.
    jobs = "1" if CASES[case][2] else "2"
    command = [sys.executable, os.path.join(BENCH, "match.py")] + seats + [
        "--games", "2", "-j", jobs, "--tc", "0:04", "--inc", "0",
        "--timeout", "25" if CASES[case][3] else "120", "--strict", "--out", folder]
    status = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=300)
    return case, status, folder


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "match_faults")
    failures = []
    with ThreadPoolExecutor(len(CASES)) as pool:
        for case, status, folder in pool.map(lambda c: play(out, c), CASES):
            side, fault = case
            expected_faults, expected_void, expected_unfinished, stalls, expected_wins, exit_status = CASES[case]
            try:
                summary = json.load(open(os.path.join(folder, "summary.json")))
            except (OSError, ValueError) as error:
                failures.append("%s %s: no summary (%s)\n%s" % (side, fault, error, status.stdout))
                continue
            other = "opponent" if side == "engine" else "engine"
            found = {kind: n for kind, n in summary["faults"][side].items() if n}
            problems = []
            if found != expected_faults:
                problems.append("%s's faults %s, expected %s" % (side, found, expected_faults))
            if any(summary["faults"][other].values()):
                problems.append("%s's faults %s" % (other, summary["faults"][other]))
            for what, expected in (("void", expected_void), ("unfinished", expected_unfinished),
                                   ("wins", expected_wins)):
                if summary[what] != expected:
                    problems.append("%d games %s, expected %d" % (summary[what], what, expected))
            if bool(summary["stalled"]) != stalls:
                problems.append("runs stopped at the time bound: %s" % summary["stalled"])
            if summary["draws"] or (side == "engine" and summary["losses"] != 2 - expected_unfinished):
                problems.append("score +%d =%d -%d" % (summary["wins"], summary["draws"], summary["losses"]))
            colours = [g["engine_white"] for g in summary["games"] if g["result"]]
            if colours != [True, False][:len(colours)]:
                problems.append("the engine's colours (white?) %s, expected it white first, then black" % colours)
            if status.returncode != exit_status:
                problems.append("--strict exit status %d, expected %d" % (status.returncode, exit_status))
            if problems:
                failures.append("%s %s: %s\n%s" % (side, fault, "; ".join(problems), status.stdout))
    for failure in failures:
        print(failure)
    print("%d of %d fault cases summed up as XBoard reported them" % (len(CASES) - len(failures), len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
