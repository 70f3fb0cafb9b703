// The command loop: prompt, read, clean, dispatch, and the steps that follow
// every line.
#pragma once

#include <string>

#include "board/game.h"

namespace vexlar {

// How a row of the dispatch table tests the cleaned line.
enum class match_kind {
    exact,            // the whole line is the word
    words,            // the line's first words are the row's words
    first_character,  // the line begins with the word's one character
    anything,         // the last row: every line
};

using command_handler = void (*)(const char* line);

struct command_row {
    match_kind kind;
    const char* word;
    const char* other_word;  // a second word the row also accepts, or none
    command_handler handle;
};

// In the order of the tests. A command is known by the words it begins
// with, never by words further on: the rest of a line is free text (a result
// comment, an engine name, an option value, a file path) that may hold any
// command word.
extern const command_row command_table[50];

// The first row whose test the cleaned line passes.
const command_row& find_command(const char* line);

// Cuts the line at its first newline and removes the white space before the
// cut; a line without a newline is left as it is.
char* trim_line_end(char* line);
// trim_line_end, then leading white space skipped.
char* clean_line(char* line);

// "#", then "[name] ply" and the side to move with "+" in check, or "[-]"
// without a game, then ">"; no line end.
std::string format_prompt(const game* g);

void run_steps_after_line();

// Reads and handles lines until the end of input; returns the exit status.
int run_command_loop();

}  // namespace vexlar
