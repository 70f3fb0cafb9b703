// What the engine does with the interface's lines while it thinks, ponders
// or analyses, when the command loop is not reading. A line that cannot be
// dealt with at that moment is kept, in order, for the command loop, so that
// no command is lost and a "pong" still follows everything sent before its
// "ping".
#pragma once

#include <cstddef>
#include <string>

#include "board/game.h"

namespace vexlar {

// After each completed iteration and, while the engine thinks on its own
// move, whenever the search polls its interrupt test with input waiting.
// True: play the best move found so far now.
bool handle_input_while_thinking(game* g);

// Between analysis searches. True when the line changed the position or
// ended the analysis.
bool handle_input_while_analysing(game* g);

// The interrupt test that the front end runs, besides the clock, while the
// engine thinks on its own move: the installed input handler, asked only
// when input waits.
bool interrupt_on_thinking_input(game* g);

// Reads one line of standard input into the buffer: at most size - 2
// characters, then its line end, a LF or a CR LF, as one LF. A longer line
// is still one input: its first part is kept, the rest up to its line end is
// read and dropped, and too_long is set, so that no part of it is ever taken
// for a line of its own. False at the end of input.
bool read_input_line(char* buffer, std::size_t size, bool& too_long);

// The answer to a line refused for its length, which is never acted on.
void refuse_long_line(const char* start);

// A line kept while the engine was busy.
struct kept_line {
    std::string text;
    bool too_long = false;
};

// Lines kept while the engine was busy, oldest first.
bool has_kept_lines();
kept_line take_kept_line();
// Forgets the kept lines and what the handlers have seen of the input.
void reset_input_handlers();

// Set by the thinking handler when a kept line changes or ends the game: the
// interface ignores a move that follows such a line, so the move the search
// made is taken back and not sent. The command loop clears it before it lets
// the engine think.
extern bool game_changed_while_thinking;

// Set by the analysing handler when it keeps a "new" for the command loop:
// the new game is analysed in its turn, and the loop's settings stay.
extern bool analyse_after_new;

}  // namespace vexlar
