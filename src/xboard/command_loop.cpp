#include "xboard/command_loop.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/check.h"
#include "board/movegen.h"
#include "xboard/commands.h"
#include "xboard/frontend.h"

namespace vexlar {

using enum match_kind;

const command_row command_table[43] = {
    {exact, "xboard", nullptr, handle_xboard},
    {words, "protover", nullptr, handle_protover},
    {words, "accepted", nullptr, ignore_command},
    {words, "rejected", nullptr, handle_rejected},
    {words, "option", nullptr, handle_option},
    {words, "variants", nullptr, handle_variants},
    {words, "variant", nullptr, handle_variant},
    {exact, "new", nullptr, handle_new},
    {words, "memory", nullptr, handle_memory},
    {words, "analyze", "analyse", handle_analyze},
    {words, "force", nullptr, handle_force},
    {words, "undo", nullptr, handle_undo},
    {words, "remove", nullptr, handle_remove},
    {words, "setboard", nullptr, handle_setboard},
    {words, "pieceinfo", nullptr, handle_pieceinfo},
    {words, "eval", nullptr, handle_eval},
    {words, "readfen", "readepd", handle_readfen},
    {words, "sd", nullptr, handle_sd},
    {words, "go", nullptr, handle_go},
    {words, "st", nullptr, handle_st},
    {words, "computer", nullptr, ignore_command},
    {words, "prompt on", nullptr, handle_prompt_on},
    {words, "prompt off", nullptr, handle_prompt_off},
    {words, "lift", nullptr, handle_lift},
    {words, "put", nullptr, ignore_command},
    {words, "random", nullptr, handle_random},
    {words, "easy", "ponder off", handle_ponder_off},
    {words, "hard", "ponder on", handle_ponder_on},
    {words, "nopost", nullptr, handle_nopost},
    {words, "post", nullptr, handle_post},
    {first_character, "?", nullptr, ignore_command},
    {words, "hint", nullptr, handle_hint},
    {words, "otim", nullptr, ignore_command},
    {words, "ping", nullptr, handle_ping},
    {words, "result", nullptr, ignore_command},
    {words, "time", nullptr, handle_time},
    {words, "nps", nullptr, handle_nps},
    {words, "maxnodes", nullptr, handle_maxnodes},
    {words, "level", nullptr, handle_level},
    {exact, "quit", nullptr, handle_quit},
    {exact, "board", nullptr, handle_board},
    {exact, "moves", nullptr, handle_moves},
    {anything, "", nullptr, handle_move_text},
};

namespace {

bool is_white_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool matches(const char* line, match_kind kind, const char* word) {
    switch (kind) {
    case exact: return std::strcmp(line, word) == 0;
    case words: {
        const std::size_t n = std::strlen(word);
        return std::strncmp(line, word, n) == 0 && (line[n] == 0 || is_white_space(line[n]));
    }
    case first_character: return line[0] == word[0];
    case anything: return true;
    }
    return false;
}

}  // namespace

const command_row& find_command(const char* line) {
    for (const command_row& row : command_table)
        if (matches(line, row.kind, row.word) || (row.other_word && matches(line, row.kind, row.other_word)))
            return row;
    return std::end(command_table)[-1];
}

char* trim_line_end(char* line) {
    char* cut = std::strchr(line, '\n');
    if (!cut) return line;
    while (cut > line && is_white_space(cut[-1])) --cut;
    *cut = 0;
    return line;
}

char* clean_line(char* line) {
    trim_line_end(line);
    while (is_white_space(*line)) ++line;
    return line;
}

std::string format_prompt(const game* g) {
    std::string prompt = "#";
    if (g) {
        const int side = g->board.side_to_move;
        prompt += '[' + g->variant_name + "] " + std::to_string(g->ply_count);
        prompt += side ? 'b' : 'w';
        if (is_in_check(g, side)) prompt += '+';
    } else {
        prompt += "[-]";
    }
    prompt += '>';
    return prompt;
}

void run_steps_after_line() {
    // "moves" and "lift" read the list; it must not outlive the game.
    if (!current_game) {
        legal_moves.count = 0;
        return;
    }
    generate_moves(legal_moves, current_game->board, current_game->board.side_to_move);
}

namespace {

// A longer line arrives in pieces of 65,535 characters, each a line of its own.
bool read_input_line() {
    input_line[0] = 0;
    return std::fgets(input_line, static_cast<int>(sizeof input_line), stdin) != nullptr;
}

}  // namespace

int run_command_loop() {
    for (;;) {
        if (prompt_mode) {
            const std::string prompt = format_prompt(current_game);
            std::fwrite(prompt.data(), 1, prompt.size(), stdout);
        }
        if (!read_input_line()) {
            destroy_game(current_game);
            current_game = nullptr;
            return 0;
        }
        const char* line = clean_line(input_line);
        find_command(line).handle(line);
        run_steps_after_line();
    }
}

}  // namespace vexlar
