#!/usr/bin/env python3
"""Plays matches in real XBoard, headless under xvfb-run, and sums up the
score and the faults each side committed.

Usage: bench/match.py [options]
  --engine CMD        engine under test (default: build/vexlar of this tree)
  --engine-arg ARG    one more argument for it, e.g. a variant file (repeatable)
  --engine-option O   an engine option XBoard sets at start, "NAME=VALUE"
                      (repeatable; the opponent gets it too in self-play)
  --engine-name NAME  its name in the PGN and the summary (also --opponent-name)
  --opponent WHO      fairymax (default), maxqi, fairy-stockfish, self, or a command
  --variant NAME      XBoard variant name (default normal)
  --games N           games in all (default 2); colours alternate over all
                      the games, the engine White in the first
  --tc M:SS --inc S   clock: base time and increment (default 0:10 + 0.1)
  --mps N             moves per session with --tc (e.g. 40 moves in --tc 0:10)
  --st S              whole seconds per move instead of a clock
  --ponder            pondering on for both sides (default off)
  --animation         XBoard animates the moves, as it does by default (its
                      clock charges the time to the side that moved); without
                      it XBoard draws each move at once
  --no-legality       XBoard's legality testing off (default on)
  -j N                parallel XBoard runs the games are split into (default 1)
  --out DIR           output folder (default bench/matches/VARIANT-TIME)
  --strict            exit 1 on any fault of the engine (of either side in
                      self-play), or when fewer games than asked for were
                      decided by play (a void game is not)
  --timeout S         bound on one XBoard run (default from the clock and games)
  --xboard-arg ARG    one more argument for XBoard, e.g. -lpf FILE (repeatable;
                      write it as --xboard-arg=-lpf when it begins with "-")

Every setting that changes how the games are played, judged or clocked is
passed on XBoard's command line: XBoard reads the real user's ~/.xboardrc
whatever HOME says, and the script never saves settings into it.

Each run leaves games.pgn, debug.log (XBoard's) and xboard.out in OUT/run-K;
OUT/summary.txt and OUT/summary.json hold the summary printed at the end.
Each fault is counted once. A game the opponent lost by a crash or a lost
connection is void (unless the opponent is the engine itself): the summary
lists it, but counts it neither in the score nor among the games played.
"""
import argparse
import json
import math
import os
import random
import re
import select
import shlex
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PEERS = {
    "fairymax": "/usr/games/fairymax",
    "maxqi": "/usr/games/maxqi",
    "fairy-stockfish": "/usr/games/fairy-stockfish",
}
FAULTS = ("loss on time", "illegal move", "false claim", "crash", "lost connection")
# A termination signal the GUI sends is passed on to the engine and is no crash.
FORWARDED = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)


# A move as XBoard sends it to an engine: coordinates (ranks from 0 on boards
# of ten ranks) with an optional promotion or gating letter, a drop, castling.
MOVE_TEXT = re.compile(r"^[a-p]\d+[a-p]\d+\S?$|^\S@[a-p]\d+$|^O-O")

# Fairy-Max 5.0b (Debian's fairymax 5.0b-1+b1; ShaMax is the same program)
# answers a command it does not know with "Error (unknown command)" and is
# then left with a value it never set, which its next search uses as an
# address (valgrind shows it). Where the address layout puts that value
# badly, the search dies by signal 11: in every Capablanca game and in
# about half of the orthodox ones on some machines, never on others:
#
#   (printf 'xboard\nprotover 2\nnew\nvariant capablanca\nforce\ncomputer\ngo\n'; sleep 3; echo quit) \
#       | fairymax; echo $?
#
# gives 139 where it strikes. XBoard sends such commands in every match:
# "computer" to both engines at the start, "result" at the end of each game.
# So the watch passes on only the commands the peer answers (probed one by
# one) and the moves, and keeps the rest from it; everything between "edit"
# and "." belongs to the edit mode the peer knows.
KNOWN_COMMANDS = {
    program: {"xboard", "protover", "accepted", "rejected", "new", "variant", "quit", "random", "force",
              "go", "white", "black", "level", "st", "sd", "time", "otim", "ping", "edit", "hint", "undo",
              "remove", "hard", "easy", "post", "nopost", "analyze", "exit", "memory", "option", "exclude",
              "include"}
    for program in ("fairymax", "shamax")
}


def passes(line, known, editing):
    """Whether a line from XBoard goes on to a peer that knows only KNOWN."""
    words = line.split()
    return editing or bool(words) and (words[0] in known or bool(MOVE_TEXT.match(words[0])))


def relay(child, known):
    """Passes XBoard's lines on to the engine, each as soon as it is whole,
    but those the engine does not know, until the engine ends. A SIGCHLD
    wakes the loop when it dies."""
    wake_read, wake_write = os.pipe()
    os.set_blocking(wake_write, False)
    signal.set_wakeup_fd(wake_write)
    pending, editing, reading = b"", False, True
    while child.poll() is None:
        ready = select.select([0, wake_read] if reading else [wake_read], [], [])[0]
        if wake_read in ready:
            os.read(wake_read, 512)
        if 0 not in ready:
            continue
        data = os.read(0, 65536)
        lines = []
        if data:
            *lines, pending = (pending + data).split(b"\n")
        out = []
        for line in lines:
            text = line.decode("latin-1").strip()
            if passes(text, known, editing):
                out.append(line + b"\n")
            editing = text != "." if editing else text == "edit"
        try:
            if out:
                child.stdin.write(b"".join(out))
                child.stdin.flush()
            if not data:
                # XBoard is gone: the engine reads the end of its input.
                child.stdin.close()
        except BrokenPipeError:
            # The engine closed its input: XBoard's next write fails, as it
            # would without us.
            data = b""
        if not data:
            reading = False
            os.close(0)
    signal.set_wakeup_fd(-1)
    if reading:
        # The engine is dead: XBoard's next write to it fails.
        os.close(0)


def watch(status_file, command):
    """Runs an engine as XBoard would, sharing our standard streams, and
    records how it ended so that a crash is seen even where XBoard says
    nothing (it lets a dead engine lose on time). Before a peer that cannot
    bear unknown commands, it stands between XBoard and the engine's input."""
    known = KNOWN_COMMANDS.get(os.path.basename(command[0]))
    child = subprocess.Popen(command, stdin=subprocess.PIPE if known else None)
    # Only the engine holds the pipes, so that XBoard sees them close as it
    # would without us.
    for descriptor in (1, 2) if known else (0, 1, 2):
        os.close(descriptor)
    forwarded = []

    def forward(signum, _frame):
        forwarded.append(signum)
        try:
            child.send_signal(signum)
        except ProcessLookupError:
            pass

    for signum in FORWARDED:
        signal.signal(signum, forward)
    if known:
        # Only a handler of ours makes SIGCHLD wake the relay.
        signal.signal(signal.SIGCHLD, lambda _signum, _frame: None)
        relay(child, known)
    while True:
        try:
            code = child.wait()
            break
        except InterruptedError:
            continue
    if code < 0 and -code in forwarded:
        verdict = "stopped"
    elif code == 0 or forwarded:
        verdict = "exited %d" % code
    else:
        verdict = "crashed %s" % (("signal %d" % -code) if code < 0 else ("status %d" % code))
    with open(status_file, "a") as out:
        out.write("%s\n" % verdict)
    return 0 if code >= 0 else 128 - code


def classify(comment):
    """The fault a result comment of XBoard names for the losing side."""
    if re.search(r"wins on time|flag fell", comment):
        return "loss on time"
    if re.search(r"Forfeit due to (invalid|illegal) move|Illegal move", comment):
        return "illegal move"
    if comment.startswith("False "):
        return "false claim"
    if re.search(r"exited unexpectedly|Error (writing to|reading from)|connection", comment, re.I):
        return "lost connection"
    return None


def parse_pgn(path):
    """Games of a PGN file: tags, and the comment standing before the result."""
    games = []
    if not os.path.exists(path):
        return games
    text = open(path, errors="replace").read()
    for chunk in re.split(r"\n(?=\[Event )", text):
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', chunk, re.M))
        if not tags:
            continue
        body = re.sub(r"^\[.*\]$", "", chunk, flags=re.M)
        last = re.search(r"\{([^{}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", body)
        tags["_comment"] = " ".join(last.group(1).split()) if last else ""
        games.append(tags)
    return games


def parse_debug(path):
    """Per game of XBoard's debug log: whether the first engine had white, the
    result sent to the engines and its comment; the connection errors; and
    the engines whose last "ping" has no "pong" (XBoard waits for it forever)."""
    games, errors, current = {}, [], None
    pings = {"first": (0, 0), "second": (0, 0)}
    if not os.path.exists(path):
        return games, errors, []
    for line in open(path, errors="replace"):
        new = re.match(r"New game \((\d+)\): .* \(([wb])\)$", line.rstrip("\n"))
        if new:
            current = int(new.group(1))
            games[current] = {"first_white": new.group(2) == "w"}
            continue
        sent = re.match(r"(\d+) ([<>])first\s*: (.*)$", line.rstrip("\n"))
        if sent and current in games:
            # How long the engine took over a move as XBoard saw it: from the
            # line that asks for it (the opponent's move or "go") to the move.
            stamp, way, text = int(sent.group(1)), sent.group(2), sent.group(3).strip()
            if way == ">" and (text == "go" or MOVE_TEXT.match(text)):
                games[current]["asked"] = stamp
            elif way == "<" and text.startswith("move ") and games[current].get("asked") is not None:
                games[current].setdefault("move_ms", []).append(stamp - games[current].pop("asked"))
        clock = re.match(r"\d+ >first\s*: (time|otim) (-?\d+)\s*$", line)
        if clock and current in games:
            # The lowest clock each side had at one of its moves, in
            # centiseconds, as XBoard told the engine.
            key = "engine_clock" if clock.group(1) == "time" else "opponent_clock"
            games[current][key] = min(games[current].get(key, 1 << 62), int(clock.group(2)))
        result = re.match(r"\d+ >first\s*: result (\S+) \{(.*)\}\s*$", line)
        if result and current in games and "result" not in games[current]:
            games[current]["result"] = result.group(1)
            games[current]["comment"] = result.group(2)
        error = re.search(r"Error writing to (first|second) chess program|"
                          r"(first|second) chess program \(.*\) exited unexpectedly", line)
        if error and "GameEnds" in line:
            errors.append(error.group(1) or error.group(2))
        ping = re.match(r"\d+ ([<>])(first|second)\s*: (ping|pong) (\d+)\s*$", line)
        if ping:
            sent, answered = pings[ping.group(2)]
            number = int(ping.group(4))
            pings[ping.group(2)] = (number, answered) if ping.group(3) == "ping" else (sent, number)
    unanswered = [which for which, (sent, answered) in pings.items() if sent > answered]
    return games, errors, unanswered


def score_run(run, first, self_play):
    """Games and faults of one XBoard run, from the engine's (first's) view.
    Each fault is one event, counted once: a side whose program died or
    stopped answering usually lost its last game by it as well."""
    debug_games, errors, unanswered = parse_debug(os.path.join(run["dir"], "debug.log"))
    pgn_games = {int(g.get("Round", "0") or 0): g for g in parse_pgn(os.path.join(run["dir"], "games.pgn"))}
    faults = {side: dict.fromkeys(FAULTS, 0) for side in ("engine", "opponent")}
    games = []
    for number in range(1, run["games"] + 1):
        pgn, debug = pgn_games.get(number), debug_games.get(number, {})
        if pgn and pgn.get("Result") in ("1-0", "0-1", "1/2-1/2"):
            engine_white = pgn.get("White") == first
            result, comment = pgn["Result"], pgn["_comment"]
        elif debug.get("result") in ("1-0", "0-1", "1/2-1/2"):
            engine_white = debug.get("first_white", (number % 2 == 1) != run["first_black"])
            result, comment = debug["result"], debug.get("comment", "")
        else:
            games.append({"game": number, "result": None, "void": False})
            continue
        points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}[result]
        if not engine_white:
            points = 1.0 - points
        games.append({"game": number, "engine_white": engine_white, "result": result,
                      "comment": comment, "points": points, "fault": classify(comment) if points != 0.5 else None,
                      "loser": {0.0: "engine", 1.0: "opponent"}.get(points),
                      "engine_clock": debug.get("engine_clock"), "opponent_clock": debug.get("opponent_clock"),
                      "move_ms": debug.get("move_ms", [])})
    # How a side's program ended: a crash, seen by its watch even where XBoard
    # says nothing, or else a connection that XBoard found broken (its write
    # failed, or at a stalled run its "ping" was never answered).
    ended = {}
    if run.get("stalled"):
        errors += unanswered
    for side in faults:
        status = os.path.join(run["dir"], side, "status")
        crashes = sum(1 for line in open(status) if line.startswith("crashed")) if os.path.exists(status) else 0
        if crashes:
            ended[side] = ["crash"] * crashes
        elif ("first" if side == "engine" else "second") in errors:
            ended[side] = ["lost connection"]
    decided = [g for g in games if g["result"]]
    for side, events in ended.items():
        # XBoard lets a dead engine lose on time, or ends the game when a
        # write to it fails: then that game's loss is the same event.
        last = decided[-1] if decided else None
        if last and last["loser"] == side and last["fault"] in ("loss on time", "lost connection"):
            last["fault"] = events.pop()
        for fault in events:
            faults[side][fault] += 1
    for game in decided:
        if game["fault"]:
            faults[game["loser"]][game["fault"]] += 1
    # A game the opponent lost by dying or falling silent was never played
    # out; against itself the engine is to blame on both sides.
    for game in games:
        game["void"] = bool(not self_play and game["result"] and game["loser"] == "opponent"
                            and game["fault"] in ("crash", "lost connection"))
    return games, faults


def time_control_args(args):
    """Every clock setting, whatever a settings file holds: XBoard reads the
    real user's ~/.xboardrc (its system file names it, whatever HOME says),
    and a setting left out there would take its value from the file."""
    if args.st:
        # XBoard reads its search time as minutes:seconds; the other clock
        # settings then play no part, and are given their defaults.
        control = ["-tc", "5", "-mps", "40", "-inc", "-1", "-st", "%d:%02d" % divmod(args.st, 60)]
    elif args.mps:
        # An increment of -1 is XBoard's word for a clock with move periods.
        control = ["-tc", args.tc, "-mps", str(args.mps), "-inc", "-1", "-st", ""]
    else:
        # Sudden death is an increment of 0, not a missing increment.
        control = ["-tc", args.tc, "-mps", "40", "-inc", str(args.inc), "-st", ""]
    return control + [
        "-clockMode", "true", "-searchDepth", "0", "-firstNPS", "-1", "-secondNPS", "-1",
        "-firstTimeOdds", "1", "-secondTimeOdds", "1", "-timeOddsMode", "0",
    ]


# Everything else a settings file could hold that changes how the games are
# played, judged, drawn or clocked, at XBoard's own defaults.
MATCH_SETTINGS = [
    # Adjudication and claims.
    "-testClaims", "true", "-checkMates", "true", "-materialDraws", "true", "-trivialDraws", "false",
    "-ruleMoves", "51", "-repeatsToDraw", "6", "-adjudicateLossThreshold", "0", "-adjudicateDrawMoves", "0",
    # Openings: no book, no start positions, no shuffling.
    "-usePolyglotBook", "false", "-polyglotBook", "", "-firstHasOwnBookUCI", "true",
    "-secondHasOwnBookUCI", "true", "-discourageOwnBooks", "false",
    "-loadGameFile", "", "-loadPositionFile", "", "-defaultFrcPosition", "-1",
    # The engines: protocol, resources, what they are told.
    "-firstProtocolVersion", "2", "-secondProtocolVersion", "2", "-firstIsUCI", "false", "-secondIsUCI", "false",
    "-reuseFirst", "true", "-reuseSecond", "true", "-niceEngines", "0", "-smpCores", "1",
    "-defaultHashSize", "64", "-defaultCacheSizeEGTB", "4",
    "-firstScoreAbs", "false", "-secondScoreAbs", "false", "-firstDrawDepth", "0", "-secondDrawDepth", "0",
    "-showThinking", "false", "-periodicUpdates", "true",
    # The match itself.
    "-sameColorGames", "0", "-rewindIndex", "0", "-loadGameIndex", "0", "-loadPositionIndex", "1",
    "-delayBeforeQuit", "0", "-delayAfterQuit", "0", "-timeDelay", "1",
    "-pgnExtendedInfo", "true", "-pgnTimeLeft", "false", "-saveOutOfBookInfo", "true",
    # What XBoard does per move, which its clock charges to the side that moved.
    "-boardSize", "Mediocre", "-highlightLastMove", "true", "-highlightMoveWithArrow", "true",
    "-showCoords", "false", "-autoFlipView", "true", "-flipView", "false", "-showTargetSquares", "true",
    "-animateSpeed", "10", "-flashCount", "0", "-ringBellAfterMoves", "false",
]


def run_bound(args, games):
    """A generous bound on a run: every game long, plus start-up and pauses."""
    if args.st:
        per_game = 2 * 150 * args.st
    else:
        minutes, _, seconds = args.tc.partition(":")
        base = float(minutes) * 60 + float(seconds or 0) if seconds else float(minutes) * 60
        sessions = math.ceil(150 / args.mps) if args.mps else 1
        per_game = 2 * (base * sessions + 150 * (0 if args.mps else args.inc))
    return args.timeout or 60 + games * (per_game * 1.5 + 15)


def engine_launcher(folder, command):
    """A script in the engine's folder that starts it under our watch, so that
    XBoard gets one plain path to run whatever the command's quoting."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "launch.sh")
    with open(path, "w") as out:
        out.write("#!/bin/sh\nexec %s %s --watch %s -- %s\n" % (
            shlex.quote(sys.executable), shlex.quote(os.path.abspath(__file__)),
            shlex.quote(os.path.join(folder, "status")), " ".join(shlex.quote(c) for c in command)))
    os.chmod(path, 0o755)
    return path


def start_run(args, run, engine, opponent, names):
    folder = run["dir"]
    os.makedirs(os.path.join(folder, "home"), exist_ok=True)
    # XBoard appends to the game file; a folder used before starts afresh.
    for stale in ("games.pgn", "debug.log", "engine/status", "opponent/status"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    xboard = [
        "xvfb-run", "-a", args.xboard,
        "-debug", "-nameOfDebugFile", os.path.join(folder, "debug.log"),
        "-fcp", engine_launcher(os.path.join(folder, "engine"), engine),
        "-fd", os.path.join(folder, "engine"),
        "-scp", engine_launcher(os.path.join(folder, "opponent"), opponent),
        "-sd", os.path.join(folder, "opponent"),
        "-fn", names[0], "-sn", names[1],
        "-variant", args.variant, "-mm", "-mg", str(run["games"]),
        "-firstPlaysBlack", "true" if run["first_black"] else "false",
        "-sgf", os.path.join(folder, "games.pgn"),
        "-testLegality", "false" if args.no_legality else "true",
        "-autoCallFlag", "true",
        "-ponderNextMove", "true" if args.ponder else "false",
        "-matchPause", "1000", "-saveSettingsOnExit", "false", "-soundProgram", "true",
        "-popupExitMessage", "false", "-popupMoveErrors", "false",
        # XBoard charges the time it spends animating a move to the side
        # that moved; with --animation it animates, as it does by default.
        "-animateMoving", "true" if args.animation else "false",
        "-animateDragging", "true" if args.animation else "false",
    ] + MATCH_SETTINGS + time_control_args(args) + args.xboard_arg
    options = ",".join(args.engine_option)
    xboard += ["-firstOptions", options, "-secondOptions", options if args.opponent == "self" else ""]
    env = dict(os.environ, HOME=os.path.join(folder, "home"))
    log = open(os.path.join(folder, "xboard.out"), "w")
    run["process"] = subprocess.Popen(xboard, cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT,
                                      stdin=subprocess.DEVNULL, start_new_session=True)
    run["deadline"] = time.monotonic() + run_bound(args, run["games"])
    run["log"] = log


def xvfb_failed(run):
    """Whether the run found no X server: runs started side by side race for
    a display number, and the loser's server fails to start or refuses it."""
    with open(os.path.join(run["dir"], "xboard.out"), errors="replace") as log:
        return bool(re.search(r"Xvfb failed to start|[Cc]annot open display|Can't open display", log.read()))


def xboard_messages(run):
    """XBoard's own complaints (a missing setup line, an unknown variant...)."""
    path = os.path.join(run["dir"], "xboard.out")
    seen = []
    for line in open(path, errors="replace") if os.path.exists(path) else []:
        line = line.strip()
        if line.startswith("xboard:") and "final score" not in line and line not in seen:
            seen.append(line)
    return seen


def stop_group(process):
    """Ends XBoard, the X server and the engines: all share XBoard's group."""
    for signum, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(process.pid, signum)
        except ProcessLookupError:
            return
        end = time.monotonic() + grace
        while time.monotonic() < end:
            try:
                os.killpg(process.pid, 0)
            except ProcessLookupError:
                return
            time.sleep(0.1)


def resolve(command_text, extra):
    if command_text in PEERS:
        return [PEERS[command_text]]
    # Each engine runs in a working folder of its own, where a path relative
    # to the caller's folder names nothing.
    words = shlex.split(command_text) + list(extra)
    return [os.path.abspath(w) if "/" in w and os.path.exists(w) else w for w in words]


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Matches in XBoard under xvfb-run.")
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "vexlar"))
    parser.add_argument("--engine-arg", action="append", default=[])
    parser.add_argument("--engine-option", action="append", default=[])
    parser.add_argument("--engine-name")
    parser.add_argument("--opponent-name")
    parser.add_argument("--opponent", default="fairymax")
    parser.add_argument("--variant", default="normal")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--tc", default="0:10")
    parser.add_argument("--inc", type=float, default=0.1)
    parser.add_argument("--mps", type=int, default=0)
    parser.add_argument("--st", type=int, default=0)
    parser.add_argument("--ponder", action="store_true")
    parser.add_argument("--animation", action="store_true")
    parser.add_argument("--no-legality", action="store_true")
    parser.add_argument("-j", type=int, default=1, dest="jobs")
    parser.add_argument("--out")
    parser.add_argument("--strict", action="store_true")
    parser.add_argument("--timeout", type=float, default=0)
    parser.add_argument("--xboard", default="/usr/games/xboard")
    parser.add_argument("--xboard-arg", action="append", default=[])
    args = parser.parse_args(argv)
    if args.games < 1 or args.jobs < 1:
        parser.error("--games and -j must be at least 1")
    if args.inc == int(args.inc):
        args.inc = int(args.inc)
    return args


def describe_clock(args):
    if args.st:
        return "%ds a move" % args.st
    if args.mps:
        return "%d moves in %s" % (args.mps, args.tc)
    return "%s + %gs" % (args.tc, args.inc)


def main(argv):
    if argv[:1] == ["--watch"]:
        return watch(argv[1], argv[3:])
    args = parse_args(argv)
    engine = resolve(args.engine, args.engine_arg)
    opponent = engine if args.opponent == "self" else resolve(args.opponent, [])
    label = args.engine_name or os.path.basename(engine[0])
    other = args.opponent_name or (label if args.opponent == "self" else os.path.basename(opponent[0]))
    names = (label, other + " 2" if other == label else other)
    out = os.path.abspath(args.out or os.path.join(
        HERE, "matches", "%s-%s" % (args.variant, time.strftime("%Y%m%d-%H%M%S"))))
    os.makedirs(out, exist_ok=True)

    # XBoard alternates the colours within a run; a run starts with the
    # colour that game's place among all the games gives, so that the engine
    # has White in every other game, the first included.
    jobs = min(args.jobs, args.games)
    shares = [args.games // jobs] * jobs
    for k in range(args.games % jobs):
        shares[k] += 1
    runs = [{"dir": os.path.join(out, "run-%d" % (k + 1)), "games": n, "first_black": sum(shares[:k]) % 2 == 1}
            for k, n in enumerate(shares)]
    for run in runs:
        run["retries"] = 3
        start_run(args, run, engine, opponent, names)

    stalled = []
    try:
        while True:
            done = all(r["process"].poll() is not None for r in runs)
            for run in runs:
                if run["process"].poll() is not None and run["retries"] and xvfb_failed(run):
                    done = False
                    # Runs started side by side can race for a display number.
                    run["retries"] -= 1
                    stop_group(run["process"])
                    run["log"].close()
                    time.sleep(random.uniform(0.5, 2.0))
                    start_run(args, run, engine, opponent, names)
                elif run["process"].poll() is None and time.monotonic() > run["deadline"]:
                    stalled.append(os.path.basename(run["dir"]))
                    run["stalled"] = True
                    stop_group(run["process"])
            if done:
                break
            time.sleep(0.5)
    finally:
        for run in runs:
            stop_group(run["process"])
            run["process"].wait()
            run["log"].close()

    games, faults = [], {side: dict.fromkeys(FAULTS, 0) for side in ("engine", "opponent")}
    messages = []
    for run in runs:
        messages += [m for m in xboard_messages(run) if m not in messages]
        run_games, run_faults = score_run(run, names[0], args.opponent == "self")
        for game in run_games:
            game["run"] = os.path.basename(run["dir"])
        games += run_games
        for side in faults:
            for fault in FAULTS:
                faults[side][fault] += run_faults[side][fault]
    played = [g for g in games if g["result"]]
    # A void game counts neither in the score nor among the games played.
    decided = [g for g in played if not g["void"]]
    wins = sum(1 for g in decided if g["points"] == 1.0)
    draws = sum(1 for g in decided if g["points"] == 0.5)
    losses = len(decided) - wins - draws
    percent = 100.0 * (wins + draws / 2) / len(decided) if decided else 0.0

    lines = ["%s vs %s, %s, %s, %d games in %d run(s), legality testing %s, pondering %s, animation %s" % (
        names[0], names[1], args.variant, describe_clock(args), args.games, len(runs),
        "off" if args.no_legality else "on", "on" if args.ponder else "off", "on" if args.animation else "off")]
    for g in games:
        if g["result"]:
            lines.append("  %s game %d: %s%s %s as %s {%s}" % (
                g["run"], g["game"], ("void (%s's %s), " % (names[1], g["fault"])) if g["void"] else "",
                g["result"], names[0], "white" if g["engine_white"] else "black", g["comment"]))
        else:
            lines.append("  %s game %d: not played to a result" % (g["run"], g["game"]))
    lines.append("score of %s: +%d =%d -%d (%.1f%%) in %d games" % (names[0], wins, draws, losses,
                                                                   percent, len(decided)))
    lowest = {}
    for side in ("engine", "opponent"):
        clocks = [g[side + "_clock"] for g in played if g.get(side + "_clock") is not None]
        lowest[side] = min(clocks) / 100.0 if clocks else None
    move_ms = sorted(ms for g in played for ms in g.get("move_ms", []))
    if move_ms:
        lines.append("%s's time per move as XBoard saw it: median %d ms, longest %d ms, over %d moves" % (
            names[0], move_ms[len(move_ms) // 2], move_ms[-1], len(move_ms)))
    if lowest["engine"] is not None:
        lines.append("lowest clock at a move: %s %.2f s, %s %.2f s" % (
            names[0], lowest["engine"], names[1], lowest["opponent"] if lowest["opponent"] is not None else 0))
    lines.append("%-16s %10s %10s" % ("fault", "engine", "opponent"))
    for fault in FAULTS:
        lines.append("%-16s %10d %10d" % (fault, faults["engine"][fault], faults["opponent"][fault]))
    unfinished = len(games) - len(played)
    void = len(played) - len(decided)
    lines.append("void games (the opponent died or fell silent): %d" % void)
    lines.append("games not played to a result: %d%s" % (
        unfinished, (" (stopped at the time bound: %s)" % ", ".join(stalled)) if stalled else ""))
    lines += ["xboard said: " + m for m in messages]
    lines.append("output: %s" % out)
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    with open(os.path.join(out, "summary.txt"), "w") as summary:
        summary.write(text)
    with open(os.path.join(out, "summary.json"), "w") as summary:
        json.dump({"engine": names[0], "opponent": names[1], "variant": args.variant,
                   "wins": wins, "draws": draws, "losses": losses, "percent": percent,
                   "faults": faults, "void": void, "unfinished": unfinished, "stalled": stalled,
                   "lowest_clock": lowest,
                   "xboard_messages": messages,
                   "games": games}, summary, indent=1)
    # The opponent's faults are reported but are not ours to fail on, unless
    # the opponent is the engine itself; a game it made void was not played.
    judged = ("engine", "opponent") if args.opponent == "self" else ("engine",)
    any_fault = any(n for side in judged for n in faults[side].values())
    return 1 if args.strict and (any_fault or len(decided) < args.games or stalled) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
