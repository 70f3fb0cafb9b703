// What the engine does with the interface's lines while it thinks, ponders
// or analyses, when the command loop is not reading. A line that cannot be
// dealt with at that moment is kept, in order, for the command loop, so that
// no command is lost and a "pong" still follows everything sent before its
// "ping".
#pragma once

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

// Lines kept while the engine was busy, oldest first.
bool has_kept_lines();
std::string take_kept_line();
// Forgets the kept lines and what the handlers have seen of the input.
void reset_input_handlers();

// Set by the thinking handler when a kept line changes or ends the game: the
// interface ignores a move that follows such a line, so the move the search
// made is taken back and not sent. The command loop clears it before it lets
// the engine think.
extern bool game_changed_while_thinking;

}  // namespace vexlar
