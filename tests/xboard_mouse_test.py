#!/usr/bin/env python3
"""The engine in a real XBoard, used as a person uses it: with the mouse on
the board and through XBoard's own menus and dialogs, driven by xdotool on a
virtual X server. Each case starts its own XBoard:

  capture        in Edit Game mode, captures made with two clicks (XBoard sends
                 "hover" on the way) are played and kept on both sides;
  pinned_piece   with XBoard's legality testing off, a move of a pinned knight
                 to a square the engine did not mark is refused by XBoard itself,
                 and a move to a marked square is played;
  promotion      in Amazon chess, which XBoard learns from the engine, a pawn
                 promotes to the Amazon, and another, sweeping through the
                 engine's pieces, to one of them;
  variant_file   the variant file set in Engine > Engine #1 Settings leaves
                 XBoard running, its names are then offered in "Variant fairy
                 selects", and a game of one of them plays;
  new_normal     after a move of Capablanca chess, File > New Variant > Normal
                 starts orthodox chess on both sides: XBoard sends "new" and
                 no "variant", and the engine answers orthodox moves.

Usage: xboard_mouse_test.py ENGINE XBOARD SAMPLE_VARIANT_FILE WORK_FOLDER CASE
Exits with 77 (skipped) where Xvfb, xdotool or xwd is missing. Every wait is
for something XBoard writes to its debug log, with a generous bound. A run in
which XBoard dies by a signal is tried again, up to four times in all.
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import traceback

PATIENCE = 120  # seconds for anything XBoard or the engine is to do


class Failure(Exception):
    pass


class XBoardDied(Failure):
    """XBoard killed by a signal. XBoard 4.9.1 now and then dies by itself
    when a dialog whose text was typed in closes (in about one run of ten
    here, also with an engine that says nothing after its handshake), so
    such a run is tried again; a fault that kills it every time still fails."""


def ended(process, what):
    status = process.returncode
    text = "XBoard ended (status %s)%s" % (status, " while waiting for " + what if what else "")
    return XBoardDied(text) if status < 0 else Failure(text)


class XBoard:
    """An XBoard on a virtual X server of its own, its debug log and its windows."""

    def __init__(self, xboard, engine, work, arguments):
        self.work = work
        self.log = os.path.join(work, "debug.log")
        self.output = os.path.join(work, "output")
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        # Xvfb picks a free display itself and says which.
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as number:
            display = number.readline().strip()
        if not display:
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + display, HOME=home)
        # XBoard saves its settings into the real user's ~/.xboardrc whatever
        # HOME says, unless told not to.
        command = [xboard, "-debug", "-nameOfDebugFile", self.log, "-saveSettingsOnExit", "false",
                   "-fcp", engine, "-fd", work, "-popupExitMessage", "false", "-popupMoveErrors", "false",
                   "-alwaysPromoteToQueen", "false", "-sweepPromotions", "true", "-oneClickMove", "false"]
        self.process = subprocess.Popen(command + arguments, env=self.env, cwd=work,
                                        stdout=open(self.output, "w"), stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        self.read_up_to = 0

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        self.server.kill()
        self.server.wait()

    def text(self):
        try:
            with open(self.log, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def wait_for(self, pattern, what):
        """The first match in the log after what was matched before."""
        deadline = time.time() + PATIENCE
        while time.time() < deadline:
            found = re.compile(pattern, re.M).search(self.text(), self.read_up_to)
            if found:
                self.read_up_to = found.end()
                return found
            if self.process.poll() is not None:
                raise ended(self.process, what)
            time.sleep(0.1)
        raise Failure("waited %d s in vain for %s" % (PATIENCE, what))

    def sent(self, line, what=None):
        return self.wait_for(r"^\d+ >first : " + re.escape(line) + "$", what or '"%s" sent to the engine' % line)

    def answered(self, pattern, what):
        return self.wait_for(r"^\d+ <first : " + pattern + "$", what)

    def xdotool(self, *arguments, check=True):
        done = subprocess.run(["xdotool"] + [str(a) for a in arguments], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=None if check else subprocess.DEVNULL)
        if check and done.returncode:
            # A window that went away under xdotool: XBoard may have died
            # in the meantime, and that is its own fault, not the engine's.
            self.raise_if_ended("xdotool " + " ".join(map(str, arguments)))
            raise Failure("xdotool %s failed (status %d)" % (" ".join(map(str, arguments)), done.returncode))

    def raise_if_ended(self, what, patience=3):
        """Raises if XBoard has ended, or ends within a few seconds."""
        try:
            self.process.wait(timeout=patience)
        except subprocess.TimeoutExpired:
            return
        raise ended(self.process, what)

    def windows(self):
        """XBoard's top-level windows: (id, name, width, height)."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True,
                              text=True).stdout
        shape = re.compile(r'\s*(0x[0-9a-f]+) "(.*)": \("xboard" "Xboard"\)\s+(\d+)x(\d+)')
        return [(m.group(1), m.group(2), int(m.group(3)), int(m.group(4)))
                for m in map(shape.match, tree.splitlines()) if m]

    def window(self, name=None, patience=PATIENCE):
        """The window of that name, else the main window (the largest)."""
        deadline = time.time() + patience
        while time.time() < deadline:
            found = [w for w in self.windows() if w[1] == name] if name else \
                sorted(self.windows(), key=lambda w: w[2] * w[3])[-1:]
            if found:
                return found[0][0]
            if self.process.poll() is not None:
                raise ended(self.process, "the window " + (name or "of XBoard's"))
            time.sleep(0.1)
        raise Failure("no window %s" % (name or "of XBoard's"))

    def wait_closed(self, name):
        deadline = time.time() + PATIENCE
        while any(w[1] == name for w in self.windows()):
            if time.time() > deadline:
                raise Failure("the window %s stays open" % name)
            time.sleep(0.1)

    def key(self, keys, window=None):
        self.xdotool("key", *(["--window", window] if window else []), keys)

    def close_dialog(self, dialog):
        """OK (Alt+O): the dialog goes at the key's press, so that its
        release finds no window."""
        self.xdotool("key", "--window", dialog, "alt+o", check=False)

    def open_window(self, name, keys):
        """Opens a window of XBoard's by keys to its main window; the window.
        A busy machine may lose a key while a menu opens: the menu is then
        closed and the keys sent again, further apart."""
        self.wait_closed(name)
        for attempt in range(1, 6):
            for i, key in enumerate(keys):
                if i:
                    time.sleep(0.3 * attempt)
                self.key(key, None if i else self.window())
            try:
                return self.window(name, patience=10 * attempt)
            except Failure:
                for _ in range(2):
                    self.key("Escape")
                    time.sleep(0.3)
        raise Failure("the window %s did not open" % name)

    def engine_settings(self):
        """Opens Engine > Engine #1 Settings with the keyboard; its window."""
        return self.open_window("Engine Settings", ("alt+n", "Down", "Down", "Down", "Return"))


class Board:
    """The squares of XBoard's board on the screen, found from its grid lines."""

    def __init__(self, xboard, files, ranks):
        self.xboard, self.files, self.ranks = xboard, files, ranks
        self.window = xboard.window()
        # The window may not be drawn yet.
        deadline = time.time() + PATIENCE
        while True:
            try:
                self.left, self.bottom, self.step = self.locate()
                break
            except Failure:
                if time.time() > deadline:
                    raise
                time.sleep(0.5)
        self.last_press = 0.0

    def pixels(self):
        image = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.xboard.env, capture_output=True,
                               check=True).stdout
        header = struct.unpack(">25I", image[:100])
        header_size, width, height, bits, line_bytes, colours = (header[0], header[4], header[5], header[11],
                                                                 header[12], header[19])
        if bits != 32:
            raise Failure("a screen of %d bits a pixel" % bits)
        return width, height, line_bytes, image[header_size + 12 * colours:]

    def locate(self):
        width, height, line_bytes, data = self.pixels()

        def dark(x, y):
            at = y * line_bytes + 4 * x
            return max(data[at:at + 3]) < 50

        # The grid lines run across the whole board; highlighted squares
        # cover bits of them.
        rows = [sum(dark(x, y) for x in range(width)) for y in range(height)]
        lines = [y for y, count in enumerate(rows) if count >= 0.8 * max(rows)]
        gaps = [b - a for a, b in zip(lines, lines[1:]) if b - a > 5]
        if not gaps:
            raise Failure("no board on the screen")
        step = max(set(gaps), key=gaps.count)
        bottom = lines[-1]
        top = bottom - self.ranks * step
        columns = [sum(dark(x, y) for y in range(max(top, 0), bottom + 1)) for x in range(width)]
        upright = {x for x, count in enumerate(columns) if count >= 0.5 * (bottom - top)}
        left = max(sorted(upright), key=lambda x: sum(x + k * step in upright for k in range(self.files + 1)))
        return left, bottom, step

    def point(self, square):
        """Screen point of a square named as XBoard names it (ranks from 0 on ten ranks)."""
        file = ord(square[0]) - ord("a")
        rank = int(square[1:]) - (0 if self.ranks == 10 else 1)
        return self.left + self.step * file + self.step // 2, self.bottom - self.step * rank - self.step // 2

    def move_to(self, square):
        x, y = self.point(square)
        self.xboard.xdotool("mousemove", "--window", self.window, x, y)
        time.sleep(0.2)

    def click(self, square):
        self.move_to(square)
        self.press()
        self.xboard.xdotool("mouseup", "1")

    def press(self):
        # Two presses closer together than a double click would be one.
        time.sleep(max(0.0, self.last_press + 0.6 - time.time()))
        self.xboard.xdotool("mousedown", "1")
        self.last_press = time.time()

    def move(self, source, target, answer=None):
        """Picks the piece up and puts it down with two clicks; the move XBoard sends."""
        self.click(source)
        self.xboard.sent("lift " + source)
        if answer:
            self.xboard.answered(answer, "the highlight of " + source)
        self.click(target)
        return self.xboard.sent(source + target, "the move %s%s" % (source, target))


def positions_file(work, fen):
    """A file of the position twice: XBoard's "Next Position" then loads it
    after the engine's set-up line, which would otherwise replace it."""
    path = os.path.join(work, "position.fen")
    with open(path, "w") as out:
        out.write((fen + "\n") * 2)
    return path


def load_next_position(xboard, fen, files, ranks):
    """The board, once the position is loaded after the engine's set-up line."""
    xboard.answered(r"pong \d+", "the engine ready")
    board = Board(xboard, files, ranks)
    xboard.key("shift+Next", board.window)
    xboard.sent("setboard " + fen)
    return board


def refusals(xboard):
    """Lines in which the engine refused a move, or XBoard one of the engine's answers."""
    with open(xboard.output, errors="replace") as output:
        said = output.read()
    return [line for line in xboard.text().splitlines() + said.splitlines()
            if re.search(r"<first : Illegal move|rejected by first|Illegal move .* from first", line)]


def case_capture(start, work, variant_file):
    xboard = start([])
    xboard.answered(r"pong \d+", "the engine ready")
    board = Board(xboard, 8, 8)
    xboard.key("ctrl+e", board.window)
    xboard.sent("force")
    board.move("e2", "e4")
    board.move("d7", "d5")
    board.move("e4", "d5", r"highlight 8/8/8/3RY3/8/8/8/8")
    board.move("b8", "c6")
    # Legality testing is on: XBoard sends the capture only if the pawn
    # stands on d5 on its board, and the engine takes it only if it stands
    # there on its own.
    board.move("d5", "c6")
    hovers = re.findall(r">first : hover (\w+)", xboard.text())
    if hovers != ["d5", "c6"]:
        raise Failure("hovers sent: %s" % hovers)


def case_pinned_piece(start, work, variant_file):
    fen = "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1"
    xboard = start(["-testLegality", "false", "-lpf", positions_file(work, fen)])
    xboard.sent("setboard " + fen)
    xboard.answered(r"pong \d+", "the engine ready")
    board = Board(xboard, 8, 8)
    xboard.key("ctrl+e", board.window)
    board.click("e2")
    xboard.sent("lift e2")
    xboard.answered(re.escape("highlight 8/8/8/8/8/8/8/8"), "no square marked for the pinned knight")
    board.click("c3")
    board.move("e1", "d1", re.escape("highlight 8/8/8/8/8/8/3Y1Y2/3Y1Y2"))
    if ">first : e2c3" in xboard.text():
        raise Failure("XBoard passed on the pinned knight's move e2c3")


def case_promotion(start, work, variant_file):
    fen = "8/1P4P1/8/8/8/8/k7/7K w - - 0 1"
    xboard = start(["-variant", "amazon", "-testLegality", "false", "-lpf", positions_file(work, fen)])
    board = load_next_position(xboard, fen, 8, 8)
    xboard.key("ctrl+e", board.window)
    # A press on the square shows the first piece offered; XBoard waits for
    # the engine's choice while the button is down.
    for source, target, sweep, letters in (("b7", "b8", 0, "a"), ("g7", "g8", 30, "nbr")):
        board.click(source)
        xboard.sent("lift " + source)
        xboard.answered(r"highlight \S*M\S*", "a promotion square")
        board.move_to(target)
        board.press()
        xboard.sent("put " + target)
        xboard.answered("choice ARBN", "the engine's pieces")
        for _ in range(sweep // 5):
            xboard.xdotool("mousemove_relative", "--", 0, 5)
            time.sleep(0.1)
        xboard.xdotool("mouseup", "1")
        promotion = xboard.wait_for(r"^\d+ >first : %s%s(\w)$" % (source, target), "the promotion").group(1)
        if promotion not in letters:
            raise Failure("promoted with '%s', not one of '%s'" % (promotion, letters))
        if source == "b7":
            board.move("a2", "a3")


def case_variant_file(start, work, variant_file):
    path = variant_file
    xboard = start(["-variant", "fairy", "-tc", "0:30", "-inc", "0"])
    xboard.answered(r"pong \d+", "the engine ready")
    Board(xboard, 8, 8)
    dialog = xboard.engine_settings()
    xboard.xdotool("type", "--window", dialog, "--delay", 20, path)
    xboard.close_dialog(dialog)
    xboard.sent("option Variant configuration file=" + path)
    xboard.answered(r'feature option="Variant fairy selects -combo .*/// Throne Chess .*"', "the file's names")
    xboard.sent("accepted option")
    # The dialog offers the list again: the text field, its button and the
    # first two lists come before it.
    dialog = xboard.engine_settings()
    xboard.xdotool("mousemove", "--window", dialog, 5, 5)
    for key in ("Tab", "Tab", "Tab", "Tab", "space") + ("Down",) * 6 + ("Return",):
        time.sleep(0.3)
        xboard.key(key)
    time.sleep(0.3)
    xboard.close_dialog(dialog)
    xboard.sent("option Variant fairy selects=Throne Chess")
    # A new game of XBoard's "fairy" is now the file's Throne Chess, which
    # the engine plays as Black.
    xboard.key("ctrl+n", xboard.window())
    xboard.sent("variant fairy")
    xboard.answered(re.escape("setup (PNBRQ................Kpnbrq................k) 8x8+0_fairy ") + ".*",
                    "Throne Chess set up")
    xboard.answered(r"pong \d+", "the engine ready")
    board = Board(xboard, 8, 8)
    for source, target in (("e2", "e4"), ("d2", "d4")):
        board.move(source, target)
        xboard.answered(r"move \S+ ?", "the engine's move")


def case_new_normal(start, work, variant_file):
    xboard = start(["-variant", "capablanca", "-tc", "0:30", "-inc", "0"])
    xboard.answered(r"pong \d+", "the engine ready")
    board = Board(xboard, 10, 8)
    board.move("e2", "e4")
    xboard.answered(r"move \S+ ?", "the engine's move in Capablanca chess")
    # The dialog opens with its first button, Normal, in focus.
    dialog = xboard.open_window("New Variant", ("shift+alt+v",))
    time.sleep(0.5)
    xboard.key("space", dialog)
    xboard.sent("new", "a new game")
    xboard.answered(r"pong \d+", "the engine ready")
    board = Board(xboard, 8, 8)
    # The first moves of the game that the engine refused when "new" kept
    # Capablanca chess; Bf1-c4 is legal whatever Black answers.
    for source, target in (("e2", "e4"), ("f1", "c4")):
        board.move(source, target)
        xboard.answered(r"move \S+ ?", "the engine's move in orthodox chess")
    if re.search(r">first : variant ", xboard.text()[xboard.text().rindex(">first : new"):]):
        raise Failure("XBoard named a variant after the new game")


CASES = {"capture": case_capture, "pinned_piece": case_pinned_piece, "promotion": case_promotion,
         "variant_file": case_variant_file, "new_normal": case_new_normal}


def main(argv):
    if len(argv) != 6 or argv[5] not in CASES:
        sys.stderr.write(__doc__)
        return 2
    engine, xboard_program, variant_file, work, case = argv[1:]
    missing = [tool for tool in ("Xvfb", "xdotool", "xwd", "xwininfo") if not shutil.which(tool)]
    if missing or not os.access(xboard_program, os.X_OK):
        print("skipped: missing %s" % " ".join(missing or [xboard_program]))
        return 77
    work = os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    attempts = 4
    for attempt in range(1, attempts + 1):
        folder = os.path.join(work, str(attempt))
        os.makedirs(folder)
        try:
            run_case(CASES[case], engine, xboard_program, variant_file, folder)
            print("%s: passed" % case)
            return 0
        except XBoardDied as death:
            print("%s: %s; tried again" % (case, death) if attempt < attempts else "%s: FAILED: %s" % (case, death))
        except Exception as failure:
            print("%s: FAILED: %s" % (case, failure if isinstance(failure, Failure) else repr(failure)))
            return 1
    return 1


def run_case(run, engine, xboard_program, variant_file, work):
    started = []

    def start(arguments):
        started.append(XBoard(xboard_program, os.path.abspath(engine), work, arguments))
        return started[-1]

    try:
        run(start, work, os.path.abspath(variant_file))
        xboard = started[-1]
        problems = refusals(xboard)
        if problems:
            raise Failure("refusals:\n  " + "\n  ".join(problems))
        if xboard.process.poll() is not None:
            raise ended(xboard.process, None)
    except Exception as error:
        if not isinstance(error, Failure):
            # Anything else that went wrong under a dying XBoard (a window
            # that vanished under xwd, say) is that death.
            print("".join(traceback.format_exception(error)).rstrip())
            for xboard in started:
                xboard.raise_if_ended(None)
        for xboard in started:
            print("last lines of XBoard's debug log (%s):" % xboard.log)
            for line in xboard.text().splitlines()[-30:]:
                print("  " + line)
        raise
    finally:
        for xboard in started:
            xboard.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
