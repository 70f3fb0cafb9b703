#!/usr/bin/env python3
"""A stand-in engine that commits one chosen fault on its first turn, so that
the match summary can be checked against what XBoard really writes.

Usage: fault_engine.py FAULT. It plays a king's pawn two squares on its
first turn (legal in chess whatever the opponent did) and commits the fault on
its second: illegal (plays a blocked rook move), late (moves after 8 seconds,
past any short clock), exit (ends the process), crash (dies by a signal),
claim (claims a win), illegal-claim (calls the opponent's legal move illegal),
hangup (closes its output and goes on living for a minute), vanish (plays a
knight's move and dies by a signal at once, so that XBoard finds the broken
pipe when it writes the reply). It plays either side, so it can stand in for
the engine or for its opponent.
"""
import os
import signal
import sys
import time

fault = sys.argv[1] if len(sys.argv) > 1 else "illegal"
turns = 0
plies = 0


def send(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def take_turn(white_to_move, last_move):
    global turns, plies
    turns += 1
    plies += 1
    if turns == 1:
        send("move e2e4" if white_to_move else "move e7e5")
        return
    if fault == "illegal":
        send("move a1a5" if white_to_move else "move a8a4")
    elif fault == "late":
        time.sleep(8)
        send("move g1f3" if white_to_move else "move g8f6")
    elif fault == "exit":
        sys.exit(3)
    elif fault == "crash":
        os.kill(os.getpid(), signal.SIGSEGV)
    elif fault == "vanish":
        send("move g1f3" if white_to_move else "move g8f6")
        os.kill(os.getpid(), signal.SIGSEGV)
    elif fault == "claim":
        send("1-0 {White mates}" if white_to_move else "0-1 {Black mates}")
    elif fault == "illegal-claim":
        send("Illegal move: " + (last_move or "e2e4"))
    elif fault == "hangup":
        sys.stdout.close()
        sys.stderr.close()
        os.close(1)
        os.close(2)
        time.sleep(60)


def main():
    global turns, plies
    forced = False
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command = words[0]
        if command == "protover":
            send("feature ping=1 setboard=0 usermove=1 sigint=0 sigterm=0 "
                 "myname=\"fault-" + fault + "\" done=1")
        elif command == "ping":
            send("pong " + (words[1] if len(words) > 1 else ""))
        elif command == "new":
            forced, plies, turns = False, 0, 0
        elif command == "force":
            forced = True
        elif command == "quit":
            return
        elif command == "go":
            forced = False
            take_turn(plies % 2 == 0, None)
        elif command == "usermove" and len(words) > 1:
            plies += 1
            if not forced:
                take_turn(plies % 2 == 0, words[1])


if __name__ == "__main__":
    main()
