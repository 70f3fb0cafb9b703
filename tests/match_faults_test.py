#!/usr/bin/env python3
"""The match summary against what XBoard really does: a stand-in engine
commits one fault in each of two games against Fairy-Max (or dies in the
first), and the summary must put it in the right column.

Usage: match_faults_test.py OUTPUT_FOLDER
"""
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

BENCH = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "bench")

# fault: (engine's faults by kind, games left without a result)
CASES = {
    "illegal": ({"illegal move": 2}, 0),
    "late": ({"loss on time": 2}, 0),
    "claim": ({"false claim": 2}, 0),
    "illegal-claim": ({"false claim": 2}, 0),
    # A dead engine loses on time, and XBoard gives up the match when it next writes to it.
    "exit": ({"crash": 1, "loss on time": 1}, 1),
    "crash": ({"crash": 1, "loss on time": 1}, 1),
    # XBoard waits for the silent engine's "pong" until the run's time bound.
    "hangup": ({"lost connection": 1, "loss on time": 1}, 1),
}


def play(out, fault):
    folder = os.path.join(out, fault)
    command = [sys.executable, os.path.join(BENCH, "match.py"),
               "--engine", "%s %s %s" % (sys.executable, os.path.join(BENCH, "fault_engine.py"), fault),
               "--engine-name", "fault", "--games", "2", "--tc", "0:04", "--inc", "0",
               "--timeout", "25" if fault == "hangup" else "120", "--strict", "--out", folder]
    status = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=300)
    return fault, status, folder


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "match_faults")
    failures = []
    with ThreadPoolExecutor(len(CASES)) as pool:
        for fault, status, folder in pool.map(lambda f: play(out, f), CASES):
            expected_faults, expected_unfinished = CASES[fault]
            try:
                summary = json.load(open(os.path.join(folder, "summary.json")))
            except (OSError, ValueError) as error:
                failures.append("%s: no summary (%s)\n%s" % (fault, error, status.stdout))
                continue
            found = {kind: n for kind, n in summary["faults"]["engine"].items() if n}
            problems = []
            if found != expected_faults:
                problems.append("engine's faults %s, expected %s" % (found, expected_faults))
            if any(summary["faults"]["opponent"].values()):
                problems.append("opponent's faults %s" % summary["faults"]["opponent"])
            if summary["unfinished"] != expected_unfinished:
                problems.append("%d games unfinished, expected %d" % (summary["unfinished"],
                                                                     expected_unfinished))
            if bool(summary["stalled"]) != (fault == "hangup"):
                problems.append("runs stopped at the time bound: %s" % summary["stalled"])
            if summary["wins"] or summary["draws"]:
                problems.append("the faulty engine scored")
            if status.returncode != 1:
                problems.append("--strict exit status %d, expected 1" % status.returncode)
            if problems:
                failures.append("%s: %s\n%s" % (fault, "; ".join(problems), status.stdout))
    for failure in failures:
        print(failure)
    print("%d of %d fault cases summed up as XBoard reported them" % (len(CASES) - len(failures), len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
