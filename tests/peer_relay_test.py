#!/usr/bin/env python3
"""The watch that bench/match.py puts around Fairy-Max, driven as XBoard
drives it: no command the peer does not know reaches it, the ones it knows
still do, and XBoard sees the peer's end as it would without the watch.

Usage: peer_relay_test.py FAIRYMAX OUTPUT_FOLDER
"""
import os
import select
import signal
import subprocess
import sys
import time

MATCH = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "bench", "match.py")

# Every command XBoard 4.9.1 may send an engine, in an order the peer can
# follow, each with the answer it must bring through the watch (None: no
# answer to wait for). The peer knows only some of them; an unknown one
# must not reach it.
SESSION = [
    ("xboard", None), ("protover 2", "feature done=1"), ("accepted done", None), ("rejected myversion", None),
    ("new", None), ("variant normal", None), ("random", None), ("computer", None), ("name Tester", None),
    ("rating 1500 1600", None), ("ics -", None), ("memory 64", None), ("cores 1", None),
    ("egtpath syzygy /tmp", None), ("option Resign=0", None), ("nps 1000", None), ("level 40 5 0", None),
    ("st 1", None), ("sd 2", None), ("time 1000", None), ("otim 1000", None), ("hard", None), ("easy", None),
    ("post", None), ("nopost", None), ("force", None), ("e2e4", None), ("usermove e7e5", None),
    ("e7e5", None), ("hint", "Hint:"), ("bk", None), ("draw", None), ("?", None), ("pause", None),
    ("resume", None), ("undo", None), ("remove", None), ("playother", None), ("white", None),
    ("black", None), ("exclude e2e4", None), ("include all", None), ("setscore 10 5", None),
    ("lift e2", None), ("put e4", None), ("hover e4", None), ("partner", None), ("ptell hi", None),
    ("holding [] []", None), ("analyze", None), (".", None), ("exit", None),
    ("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", None), ("result 1-0 {done}", None),
    # The peer's own way to set up a position: every line up to "." is its own.
    ("new", None), ("force", None), ("edit", None), ("#", None), ("Ra1", None), ("Ke1", None), ("c", None),
    ("Ke8", None), (".", None), ("sd 1", None), ("go", "move "),
]


class Peer:
    """The peer under the watch, with XBoard's ends of its pipes."""

    def __init__(self, fairymax, status):
        if os.path.exists(status):
            os.remove(status)
        self.process = subprocess.Popen([sys.executable, MATCH, "--watch", status, "--", fairymax],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buffer = b""

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\n")

    def read_until(self, prefix, seconds=10):
        """The lines up to the first that starts with PREFIX (None: up to the
        end of the output), and how the reading ended: "found", "end" or
        "timeout"."""
        lines, end = [], time.monotonic() + seconds
        while time.monotonic() < end:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                lines.append(line.decode("latin-1").strip())
                if prefix is not None and lines[-1].startswith(prefix):
                    return lines, "found"
            if select.select([self.process.stdout], [], [], 0.1)[0]:
                data = os.read(self.process.stdout.fileno(), 65536)
                if not data:
                    return lines, "end"
                self.buffer += data
        return lines, "timeout"

    def child(self):
        """The peer's process id: the watch's only child."""
        for entry in os.listdir("/proc"):
            try:
                fields = open("/proc/%s/stat" % entry).read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            if int(fields[1]) == self.process.pid:
                return int(entry)
        return None


def started(fairymax, status):
    """The peer under the watch, past its handshake."""
    peer = Peer(fairymax, status)
    peer.send("xboard")
    peer.send("protover 2")
    peer.read_until("feature done=1")
    return peer


def status_of(path):
    return open(path).read().strip() if os.path.exists(path) else "no status"


def session(fairymax, out):
    peer, problems = Peer(fairymax, os.path.join(out, "session.status")), []
    heard = []
    for command, answer in SESSION:
        peer.send(command)
        if answer:
            lines, ended = peer.read_until(answer)
            heard += lines
            if ended != "found":
                problems.append("no %r after %r" % (answer, command))
    # A ping answered is the proof that every line before it was read.
    peer.send("ping 99")
    lines, ended = peer.read_until("pong 99")
    heard += lines
    if ended != "found":
        problems.append("no pong after the session")
    move = [line for line in heard if line.startswith("move ")]
    if move and not move[-1].split()[1].startswith(("a1", "e1")):
        problems.append("the edited position did not reach the peer: it played %s" % move[-1])
    problems += ["the peer heard a command it does not know: " + line for line in heard
                 if "unknown command" in line or line.startswith("Illegal move")]
    peer.send("quit")
    peer.process.wait(10)
    if status_of(os.path.join(out, "session.status")) != "exited 0":
        problems.append("after quit: " + status_of(os.path.join(out, "session.status")))
    return problems


def crash(fairymax, out):
    """XBoard sees a peer that dies as it would without the watch: the end of
    its output, a failing write, and the crash on record."""
    status = os.path.join(out, "crash.status")
    peer, problems = started(fairymax, status), []
    pid = peer.child()
    if pid is None:
        return ["no peer process under the watch"]
    os.kill(pid, signal.SIGSEGV)
    if peer.read_until(None)[1] != "end":
        problems.append("output did not end with the peer")
    peer.process.wait(10)
    try:
        peer.send("ping 1")
        problems.append("a write to the dead peer went through")
    except BrokenPipeError:
        pass
    if status_of(status) != "crashed signal 11":
        problems.append("crash recorded as " + status_of(status))
    return problems


def stopped(fairymax, out):
    """A termination signal to the watch is passed on and is no crash."""
    status = os.path.join(out, "stopped.status")
    peer = started(fairymax, status)
    peer.process.send_signal(signal.SIGTERM)
    peer.process.wait(10)
    return [] if status_of(status) == "stopped" else ["SIGTERM recorded as " + status_of(status)]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    fairymax, out = argv[1], os.path.abspath(argv[2])
    os.makedirs(out, exist_ok=True)
    failures = []
    for case in (session, crash, stopped):
        failures += ["%s: %s" % (case.__name__, problem) for problem in case(fairymax, out)]
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
