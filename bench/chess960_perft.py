#!/usr/bin/env python3
"""Perft counts of this engine against Fairy-Stockfish on shuffled start
arrays (Chess960, or Capablanca random on 10x8) and on positions a few
random moves after them, biased towards moves that clear the back ranks so
that castling of either side and wing comes up often.

Usage: bench/chess960_perft.py [options]
  --perft PATH       this engine's perft tool (default build/bench/perft)
  --fsf PATH         Fairy-Stockfish (default /usr/games/fairy-stockfish)
  --variant V        fischerandom (default) or caparandom
  --positions N      positions in all (default 60); a third are start arrays
  --depth D          perft depth (default 3)
  --seed S           random seed (default 960)
  --show             print every position with its counts
  --xfen             write castling as K, Q, k and q where the rook is the
                     outermost on its wing (X-FEN), a file letter elsewhere,
                     for both engines, instead of the rooks' file letters

Prints one line per differing position (with the moves whose counts differ)
and a summary; exits 1 when any count differs.
"""
import argparse
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def shuffled_array(rng, files):
    """A back rank with the bishops on squares of both colours and the king
    between the rooks; on ten files an archbishop and a chancellor too."""
    rank = [None] * files
    light = rng.choice(range(0, files, 2))
    dark = rng.choice(range(1, files, 2))
    rank[light] = rank[dark] = "b"
    rest = [i for i in range(files) if rank[i] is None]
    pieces = ["q", "n", "n"] + (["a", "c"] if files == 10 else [])
    for piece in pieces:
        square = rng.choice(rest)
        rest.remove(square)
        rank[square] = piece
    for square, piece in zip(sorted(rest), "rkr"):
        rank[square] = piece
    return "".join(rank)


def start_fen(array):
    files = len(array)
    rooks = [i for i, p in enumerate(array) if p == "r"]
    letters = "".join(chr(ord("A") + f) for f in reversed(rooks))
    ranks = [array, "p" * files] + [str(files)] * 4 + ["P" * files, array.upper()]
    return "%s w %s%s - 0 1" % ("/".join(ranks), letters, letters.lower())


class Oracle:
    """One Fairy-Stockfish process, asked one question at a time."""

    def __init__(self, path, variant):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.ask("uci", "uciok")
        if variant == "caparandom":
            self.send("setoption name UCI_Variant value caparandom")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.process.stdin.write(line + "\n")

    def ask(self, line, until):
        self.send(line)
        lines = []
        while True:
            text = self.process.stdout.readline()
            if not text:
                raise RuntimeError("Fairy-Stockfish ended")
            text = text.rstrip("\n")
            lines.append(text)
            if text.startswith(until):
                return lines

    def divide(self, fen, depth, moves=()):
        self.send("position fen %s%s" % (fen, (" moves " + " ".join(moves)) if moves else ""))
        counts = {}
        for line in self.ask("go perft %d" % depth, "Nodes searched"):
            m = re.match(r"^([a-j]\d+[a-j]\d+\w?): (\d+)$", line)
            if m:
                counts[m.group(1)] = int(m.group(2))
        return counts

    def fen_after(self, fen, moves):
        self.send("position fen %s moves %s" % (fen, " ".join(moves)))
        for line in self.ask("d", "Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no FEN from Fairy-Stockfish")

    def close(self):
        self.send("quit")
        self.process.wait()


def our_count(perft, variant, fen, depth, divide=False):
    ours = "capablanca" if variant == "caparandom" else "normal"
    command = [perft, "--variant", ours, "--fen", fen] + (["--divide"] if divide else []) + [str(depth)]
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout.split("\n")
    total = int([l for l in out if l.startswith("perft %d " % depth)][-1].split()[2])
    if not divide:
        return total, {}
    entries = {}
    for line in out:
        parts = line.split()
        if len(parts) == 2 and not line.startswith("perft"):
            entries[parts[0]] = int(parts[1])
    return total, entries


def piece_at(fen, square):
    """The FEN letter on a square such as "e1", or None."""
    rows = fen.split()[0].split("/")
    row = rows[len(rows) - int(square[1:])]
    squares = []
    for c in re.findall(r"\d+|.", row):
        squares += [None] * int(c) if c.isdigit() else [c]
    return squares[ord(square[0]) - 97]


def move_squares(move):
    return re.findall(r"[a-j]\d+", move)


def castling_name(fen, move):
    """Our name of a castling that Fairy-Stockfish writes as the king taking
    its own rook, or None for any other move."""
    white = fen.split()[1] == "w"
    frm, to = move_squares(move)
    king, rook = ("K", "R") if white else ("k", "r")
    if piece_at(fen, frm) == king and piece_at(fen, to) == rook:
        return "O-O" if to[0] > frm[0] else "O-O-O"
    return None


def to_xfen(fen):
    """The position with X-FEN castling letters: K (k) for the outermost rook
    on the king's higher-file side, Q (q) for the lower, files for others."""
    fields = fen.split()
    rows = fields[0].split("/")
    letters = ""
    for letter in fields[2] if fields[2] != "-" else "":
        white = letter.isupper()
        back = [c for c in re.findall(r"\d+|.", rows[-1 if white else 0])]
        squares = []
        for c in back:
            squares += [None] * int(c) if c.isdigit() else [c]
        rook, king = ("R", "K") if white else ("r", "k")
        file, king_file = ord(letter.lower()) - 97, squares.index(king)
        outward = range(file + 1, len(squares)) if file > king_file else range(0, file)
        if any(squares[f] == rook for f in outward):
            letters += letter
        else:
            wing = "K" if file > king_file else "Q"
            letters += wing if white else wing.lower()
    fields[2] = letters or "-"
    return " ".join(fields)


def develops(fen, move):
    """A move of a piece off the back rank that keeps every castling right."""
    frm, _ = move_squares(move)
    piece = piece_at(fen, frm)
    return frm[1:] in ("1", "8") and piece.lower() not in "kr"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--perft", default=os.path.join(ROOT, "build", "bench", "perft"))
    parser.add_argument("--fsf", default="/usr/games/fairy-stockfish")
    parser.add_argument("--variant", default="fischerandom", choices=("fischerandom", "caparandom"))
    parser.add_argument("--positions", type=int, default=60)
    parser.add_argument("--depth", type=int, default=3)
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--show", action="store_true")
    parser.add_argument("--xfen", action="store_true")
    args = parser.parse_args(argv)
    rng = random.Random(args.seed)
    files = 10 if args.variant == "caparandom" else 8
    oracle = Oracle(args.fsf, args.variant)
    differing = castling_positions = 0
    for index in range(args.positions):
        fen = start_fen(shuffled_array(rng, files))
        if index % 3:
            # Moves off the back ranks first, so that castling comes up.
            moves = []
            for _ in range(rng.randint(4, 14)):
                legal = list(oracle.divide(fen, 1, moves))
                if not legal:
                    break
                now = oracle.fen_after(fen, moves) if moves else fen
                back = [m for m in legal if develops(now, m)]
                moves.append(rng.choice(back if back and rng.random() < 0.8 else legal))
            fen = oracle.fen_after(fen, moves)
        if args.xfen:
            fen = to_xfen(fen)
        theirs = oracle.divide(fen, args.depth)
        expected = sum(theirs.values())
        castlings = sorted(n for n in (castling_name(fen, m) for m in theirs) if n)
        castling_positions += bool(castlings)
        got, _ = our_count(args.perft, args.variant, fen, args.depth)
        if args.show or got != expected:
            print("%s\tdepth %d\tours %d\treference %d\tcastlings %s" % (
                fen, args.depth, got, expected, " ".join(castlings) or "-"))
        if got != expected:
            differing += 1
            _, ours = our_count(args.perft, args.variant, fen, args.depth, divide=True)
            named = {castling_name(fen, m) or m: n for m, n in theirs.items()}
            for move in sorted(set(named) | set(ours)):
                if named.get(move) != ours.get(move):
                    print("    %s: ours %s reference %s" % (move, ours.get(move), named.get(move)))
    oracle.close()
    print("%d positions of %s at depth %d, %d with a castling at the root: %d differ" % (
        args.positions, args.variant, args.depth, castling_positions, differing))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
