#!/usr/bin/env python3
"""Game ends in real XBoard, the engine as first engine against an opponent
that never moves, from a game loaded at the start:

- with legality testing off, where XBoard finds no mate itself, the engine
  mates and its result line must be its very next line after the mating
  move, and the game must end with that result;
- with legality testing on, XBoard judges every claim: in the Xiangqi game
  the engine once lost by a fifty-move claim that XBoard found false (its
  last hundred plies hold many checks, which XBoard leaves out of the
  count), the engine must play a move.

Usage: xboard_game_end_test.py ENGINE XBOARD OUTPUT_FOLDER
"""
import os
import re
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
IDLE = os.path.join(HERE, "replay", "idle_engine.sh")

MATES = [
    # Variant, start position, the engine's result line.
    ("berolina", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "1-0 {White mates}"),
    ("normal", "6k1/8/8/8/8/8/r4PPP/7K b - - 0 1", "0-1 {Black mates}"),
]


def pgn(variant, fen, moves=()):
    text = '[Event "test"]\n[Variant "%s"]\n' % variant
    if fen:
        text += '[SetUp "1"]\n[FEN "%s"]\n' % fen
    text += '[Result "*"]\n\n'
    for i, m in enumerate(moves):
        if i % 2 == 0:
            text += "%d. " % (i // 2 + 1)
        text += m + " "
    return text + "*\n"


def play(engine, xboard, work, variant, game, engine_is_black, legality):
    """Runs one game of XBoard's match mode; the debug log and the saved game."""
    os.makedirs(os.path.join(work, "home"), exist_ok=True)
    start = os.path.join(work, "start.pgn")
    with open(start, "w") as f:
        f.write(game)
    log, saved, output = (os.path.join(work, name) for name in ("log", "out.pgn", "output"))
    for _ in range(3):
        for path in (log, saved):
            if os.path.exists(path):
                os.remove(path)
        command = ["xvfb-run", "-a", xboard, "-debug", "-nameOfDebugFile", log,
                   "-fcp", engine, "-fd", work, "-scp", "sh %s %s,normal" % (IDLE, variant), "-sd", work,
                   "-mm", "-mg", "1", "-variant", variant, "-lgf", start, "-timeDelay", "0",
                   "-tc", "0:05", "-inc", "0", "-mps", "40", "-autoCallFlag", "true", "-firstPlaysBlack", "true" if engine_is_black else "false",
                   "-testLegality", "true" if legality else "false", "-sgf", saved,
                   "-popupExitMessage", "false", "-popupMoveErrors", "false", "-saveSettingsOnExit", "false"]
        # XBoard reads and writes the real user's settings whatever HOME says;
        # the flag above keeps them as they are.
        environment = dict(os.environ, HOME=os.path.join(work, "home"))
        with open(output, "w") as out:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       env=environment, start_new_session=True)
            try:
                process.wait(timeout=240)
            except subprocess.TimeoutExpired:
                pass
            finally:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()
        text = open(output, errors="replace").read()
        # A display a parallel run took makes the X server fail: try again.
        if not re.search(r"Xvfb failed|cannot open display|Can.t open display", text):
            break
    lines = open(log, errors="replace").read().splitlines() if os.path.exists(log) else []
    result = open(saved, errors="replace").read() if os.path.exists(saved) else ""
    return lines, result


def engine_lines(log):
    """What the first engine sent, thinking lines and pongs left out."""
    sent = []
    for line in log:
        m = re.match(r"\d+ <first : (.*)$", line)
        if m and not re.match(r"\s*-?\d+\s+-?\d+\s+\d+\s+\d+", m.group(1)) and not m.group(1).startswith("pong"):
            sent.append(m.group(1).rstrip())
    return sent


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    engine, xboard, out = os.path.abspath(argv[1]), argv[2], os.path.abspath(argv[3])
    shutil.rmtree(out, ignore_errors=True)
    failures = []

    for variant, fen, result in MATES:
        work = os.path.join(out, "mate_" + variant)
        log, saved = play(engine, xboard, work, variant, pgn(variant, fen), fen.split()[1] == "b", False)
        sent = engine_lines(log)
        moves = [i for i, line in enumerate(sent) if line.startswith("move ")]
        if len(moves) != 1 or moves[0] + 1 >= len(sent) or sent[moves[0] + 1] != result:
            failures.append("%s: the engine's lines after its move are not '%s': %s" %
                            (variant, result, sent[moves[0]:] if moves else sent[-5:]))
        score = result.split()[0]
        if '[Result "%s"]' % score not in saved or result.split(" ", 1)[1] not in saved:
            failures.append("%s: the saved game does not end %s (%s)" % (variant, result, work))

    moves = [line.strip() for line in open(os.path.join(HERE, "data", "xiangqi_checks_game.txt"))
             if line.strip() and not line.startswith("#")]
    work = os.path.join(out, "xiangqi_checks")
    log, saved = play(engine, xboard, work, "xiangqi", pgn("xiangqi", None, moves), len(moves) % 2 == 1, True)
    if re.search(r"False (draw|win|illegal)", saved + "\n".join(log)):
        failures.append("xiangqi: XBoard judged a claim false (%s)" % work)
    if not any(line.startswith("move ") for line in engine_lines(log)):
        failures.append("xiangqi: the engine played no move after the loaded game (%s)" % work)

    for failure in failures:
        print(failure)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
