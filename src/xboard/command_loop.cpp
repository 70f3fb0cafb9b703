#include "xboard/command_loop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/check.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/driver.h"
#include "search/game_end.h"
#include "search/ponder.h"
#include "search/time_control.h"
#include "xboard/commands.h"
#include "xboard/frontend.h"
#include "xboard/input_handlers.h"
#include "xboard/protocol.h"

namespace vexlar {

using enum match_kind;

const command_row command_table[50] = {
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
    {words, "put", nullptr, handle_put},
    {words, "random", nullptr, handle_random},
    {words, "easy", "ponder off", handle_ponder_off},
    {words, "hard", "ponder on", handle_ponder_on},
    {words, "nopost", nullptr, handle_nopost},
    {words, "post", nullptr, handle_post},
    {first_character, "?", nullptr, ignore_command},
    {words, "hint", nullptr, handle_hint},
    {words, "otim", nullptr, handle_otim},
    {words, "ping", nullptr, handle_ping},
    {words, "result", nullptr, handle_result},
    {words, "time", nullptr, handle_time},
    {words, "nps", nullptr, handle_nps},
    {words, "maxnodes", nullptr, handle_maxnodes},
    {words, "level", nullptr, handle_level},
    {exact, "quit", nullptr, handle_quit},
    {exact, "board", nullptr, handle_board},
    {exact, "moves", nullptr, handle_moves},
    // While thinking or pondering the input handlers pause the search; with
    // nothing running there is nothing to pause, and the lines are no moves.
    {words, "pause", nullptr, ignore_command},
    {words, "resume", nullptr, ignore_command},
    // XBoard sends these too, and none of them is a move: "hover" when the
    // pointer enters a square marked as a capture, which needs no answer,
    // "draw" to offer a draw, which silence declines, "bk" to ask for book
    // moves, of which there are none, and "exit" and "." to end and to poll
    // an analysis, which mean nothing when none runs.
    {words, "hover", nullptr, ignore_command},
    {words, "draw", nullptr, ignore_command},
    {words, "bk", nullptr, ignore_command},
    {words, "exit", nullptr, ignore_command},
    {exact, ".", nullptr, ignore_command},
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

namespace {

// The engine is to move: it searches and plays, or announces the result.
void think_and_move(game* g) {
    if (nps_setting >= 0 && move_time_setting == 0) {
        send_to_gui("telluser Warning: specifying NPS without fixed time per move is not implemented\n");
        g->node_limit = static_cast<u64>(nps_setting);
    }
    g->no_time_limit = 0;
    time_control& tc = g->time_control;
    clock_report_state& reports = clock_reports;
    if (reports.opponent_clock_known) tc.time_left[engine_side ^ 1] = reports.opponent_time_left;
    game_changed_while_thinking = false;
    // Between polls of the clock the search also looks at the input, so that
    // "?" and a line that changes the game need not wait for the iteration.
    chain_search_interrupt(g, interrupt_on_thinking_input);
    const bool played = search_and_play_move(g, depth_limit);
    unchain_search_interrupt(g);
    if (played && game_changed_while_thinking) {
        // The interface takes no move after such a line; the game goes on
        // from the position before the search.
        unmake_move(g);
        g->ponder_move = 0;
        return;
    }
    if (played) {
        send_to_gui("%s", format_move_line(*g, g->move_history[g->ply_count - 1]).c_str());
        const i64 used_ms = static_cast<i64>((read_clock_us() - tc.think_start_us) / 1000);
        const bool period_ends = tc.moves_to_go == 1;
        if (tc.moves_to_go != 0 && --tc.moves_to_go == 0) tc.moves_to_go = tc.moves_per_period;
        // The next report of the clock prices this move, unless a new period
        // puts time on the clock in between.
        reports.move_pending = reports.engine_clock_known && g->search_interrupt == is_time_up && !period_ends;
        reports.move_ply = g->ply_count;
        reports.clock_before_ms = reports.engine_clock_ms;
        reports.increment_ms = tc.time_increment[g->board.side_to_move ^ 1];
        reports.used_ms = used_ms;
        reports.engine_clock_known = false;
        // A mate or stalemate ends the game by rule: the interface hears it
        // now, for where it does not test the rules itself it never finds out.
        if (!has_legal_move(g))
            send_to_gui("%s", result_line(has_lost_without_moves(g) ? game_end::decided : game_end::stalemate,
                                          g->board.side_to_move));
        return;
    }
    const game_end end =
        choose_game_end(decisive_result != 0, g->halfmove_history[g->ply_count], count_repetitions(g));
    send_to_gui("%s", result_line(end, g->board.side_to_move));
}

}  // namespace

void run_steps_after_line() {
    // "moves" and "lift" read the list; it must not outlive the game.
    game* g = current_game;
    if (!g) {
        legal_moves.count = 0;
        return;
    }
    // Kept lines were sent before anything the engine could start now: they
    // are handled first, as if they had come while it was not thinking.
    const bool lines_wait = has_kept_lines();
    if (!force_mode) {
        g->input_handler = handle_input_while_thinking;
        if (!lines_wait) {
            if (g->board.side_to_move == engine_side) think_and_move(g);
            else if (ponder_enabled && g->ponder_move) ponder(g);
        }
        force_mode = false;
    }
    if (g->analyse_mode && !lines_wait) {
        g->input_handler = handle_input_while_analysing;
        analyse_position(g);
    }
    legal_moves.count = 0;
    generate_moves(legal_moves, g->board, g->board.side_to_move);
}

namespace {

// Set when the line to handle was longer than the line buffer: it is refused
// as a whole.
bool input_too_long = false;

// The pass will ponder, and nothing waits to be read: the loop goes on
// with an empty line instead of blocking in a read.
bool may_skip_read() {
    const game* g = current_game;
    return ponder_enabled && g && g->ponder_move && !force_mode && !g->analyse_mode &&
           g->board.side_to_move != engine_side && !is_input_pending();
}

// At the console the prompt stands before every line the engine handles and
// whenever it waits for input. Pondering waits too: its prompt comes when it
// starts, and the line that ends it needs no second one unless something was
// written in between.
bool prompt_before_ponder = false;
unsigned long messages_at_prompt = 0;

void show_prompt() {
    if (!prompt_mode) return;
    const std::string prompt = format_prompt(current_game);
    std::fwrite(prompt.data(), 1, prompt.size(), stdout);
    messages_at_prompt = messages_written;
}

// The next line to handle: a line kept while the engine was busy, an empty
// line when the engine goes on pondering, or a line read from the input.
bool next_input_line() {
    input_line[0] = 0;
    const bool prompted = prompt_before_ponder && messages_at_prompt == messages_written;
    prompt_before_ponder = false;
    input_too_long = false;
    if (has_kept_lines()) {
        show_prompt();
        const kept_line line = take_kept_line();
        const std::size_t length = std::min(line.text.size(), sizeof input_line - 1);
        line.text.copy(input_line, length);
        input_line[length] = 0;
        input_too_long = line.too_long;
        return true;
    }
    if (may_skip_read()) {
        if (!prompted) show_prompt();
        prompt_before_ponder = true;
        return true;
    }
    if (!prompted) show_prompt();
    return read_input_line(input_line, sizeof input_line, input_too_long);
}

}  // namespace

int run_command_loop() {
    for (;;) {
        if (!next_input_line()) {
            destroy_game(current_game);
            current_game = nullptr;
            return 0;
        }
        const char* line = clean_line(input_line);
        const game* before = current_game;
        const u64 ply = before ? before->ply_count : 0, key = before ? before->board.position_key : 0;
        if (input_too_long) refuse_long_line(line);
        else find_command(line).handle(line);
        // The expected reply belongs to the position it was found in.
        if (current_game && current_game == before &&
            (current_game->ply_count != ply || current_game->board.position_key != key))
            current_game->ponder_move = 0;
        run_steps_after_line();
    }
}

}  // namespace vexlar
