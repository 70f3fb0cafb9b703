// Everything the engine tells the interface: the two output routines, the
// handshake, the engine options, and the highlight, move and result lines.
#pragma once

#include <string>

#include "board/game.h"
#include "board/move.h"

namespace vexlar {

// Offered in "feature variants" and listed by "variants".
extern const char* const xboard_variant_names[19];
// The built-in choices of the option "Variant fairy selects".
extern const char* const fairy_variant_names[6];

// Both format into the shared message buffer, which cuts a message at
// 65,535 characters (keeping its line end), and write to standard output;
// the format carries its own line end. send_telluser puts "telluser " in
// front.
// Counts the messages written, so that the prompt knows whether anything
// came after it.
extern unsigned long messages_written;

int send_to_gui(const char* format, ...) __attribute__((format(printf, 1, 2)));
int send_telluser(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The answer to "protover": features, variant list, options, "feature done=1".
void send_handshake();
void send_variant_options();
// The option line of "Variant fairy selects": the built-in choices, then the
// variant file's names.
void send_fairy_option();

// The board description of "highlight": the destinations of the moves in the
// list that start on the square, ranks from the top, "R" for a capture and
// "Y" for any other move, runs of other squares as counts. With
// mark_promotions a destination where the piece may promote is "M" (the
// interface asks which piece), or "B" where it must become the one piece
// it can (the interface promotes without asking); the "choice" answer to
// "put" names the pieces.
std::string describe_highlight(const move_list& moves, int square, int files, int ranks,
                               bool mark_promotions = false);
// Over the moves the side to move may play (the test of a user's move: no
// royal piece left attacked), with the promotions marked where XBoard does
// not know them; with no game nothing is written.
void send_highlight(game* g, int square);

// The "choice" line for the piece lifted from one square and put on
// another, where it promotes there and XBoard does not know to what: the
// pieces it may become, the most valuable first, then its own letter where
// it may also stay as it is. Otherwise nothing is written.
void send_promotion_choice(game* g, int from, int to);

// Why the engine, to move, played no move; decided means it is mated.
enum class game_end { decided, fifty_move_rule, repetition, stalemate };
game_end choose_game_end(bool decided, int halfmove_clock, int repetitions);
// The result line, line end included.
const char* result_line(game_end end, int side_to_move);

// The engine's move line for a move of a piece on the board: "move ", the
// names of its from- and to-square, and the promotion letter in lower case
// or a blank.
std::string format_move_line(const game& g, move m);

// The letter of a type in drop texts: its notation letter, or for a type
// written with a blank (the pawns) the upper-case form of its FEN letter, so
// that the interface can read the drop and send it back.
char drop_letter(const piece_set& ps, int type);

}  // namespace vexlar
