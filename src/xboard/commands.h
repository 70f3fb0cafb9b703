// The command handlers of the command loop. Each takes the cleaned line that
// the loop matched to it; arguments are read from fixed character positions.
#pragma once

#include "board/bitboard.h"

namespace vexlar {

// The text from a character position of the line, counted from 1, or the
// end of the line when the line is shorter.
const char* text_from(const char* line, int position);

// Numbers as the C library's formatted input reads them: leading white
// space, an optional sign, decimal digits. False when there are no digits;
// values beyond the type's range saturate.
bool read_i32(const char* text, i32& value);
bool read_u64(const char* text, u64& value);

// The position text of "setboard": after the line's first blank, further
// blanks skipped; none without a blank.
const char* setboard_text(const char* line);

void handle_xboard(const char* line);
void handle_protover(const char* line);
void handle_rejected(const char* line);
void handle_memory(const char* line);
void handle_analyze(const char* line);
void handle_force(const char* line);
void handle_sd(const char* line);
void handle_go(const char* line);
void handle_prompt_on(const char* line);
void handle_prompt_off(const char* line);
void handle_lift(const char* line);
void handle_put(const char* line);
void handle_random(const char* line);
void handle_ponder_off(const char* line);
void handle_ponder_on(const char* line);
void handle_nopost(const char* line);
void handle_post(const char* line);
void handle_ping(const char* line);
void handle_nps(const char* line);
void handle_maxnodes(const char* line);
[[noreturn]] void handle_quit(const char* line);
void handle_option(const char* line);
// Tells the user that the variant file in use (variant_file_path) could not
// be read, unless no file is named.
void report_unreadable_variant_file();
void handle_variants(const char* line);
void handle_variant(const char* line);
void handle_new(const char* line);
void handle_undo(const char* line);
void handle_remove(const char* line);
void handle_setboard(const char* line);
void handle_pieceinfo(const char* line);
void handle_eval(const char* line);
void handle_readfen(const char* line);
void handle_st(const char* line);
void handle_hint(const char* line);
void handle_time(const char* line);
void handle_otim(const char* line);
void handle_result(const char* line);
void handle_level(const char* line);
void handle_board(const char* line);
void handle_moves(const char* line);
void handle_move_text(const char* line);

// Replaces the current game with a new one from the current set-up, sized
// and started; with announce, also the "setup" line and the XBoard square
// names. A set-up that builds no game is reported (why, when a file variant
// was refused, then "Could not initialise game!"), the set-up of the game
// in progress becomes current again, and that game goes on unchanged: then
// false.
bool start_game(bool announce);
// Lines that are recognised so that no later row takes them, and do nothing.
void ignore_command(const char* line);

}  // namespace vexlar
