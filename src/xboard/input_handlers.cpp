#include "xboard/input_handlers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/time_control.h"
#include "xboard/command_loop.h"
#include "xboard/commands.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"
#include "xboard/user_move.h"

namespace vexlar {

bool game_changed_while_thinking = false;
bool analyse_after_new = false;

namespace {

std::deque<kept_line> kept_lines;

void keep_line(const char* line, bool too_long = false) { kept_lines.push_back({line, too_long}); }

// Once the input has ended every poll reports input; reading again would
// only meet the end once more, which the command loop will do.
bool input_ended = false;
bool handler_line_too_long = false;

// Blocks until a whole line has arrived. Standard input is unbuffered, so
// what is not read here stays where the input-waiting test sees it.
bool read_handler_line() {
    if (input_ended) return false;
    if (read_input_line(handler_line, sizeof handler_line, handler_line_too_long)) return true;
    input_ended = true;
    return false;
}

bool is_word(const command_row& row, const char* word) { return std::strcmp(row.word, word) == 0; }

bool is_one_of(const command_row& row, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (is_word(row, word)) return true;
    return false;
}

// A line that no command of the table claims.
bool is_unclaimed(const command_row& row) { return row.kind == match_kind::anything; }

// The words that only the handlers know are matched as the command loop
// matches its words: as the line's first word.
bool begins_with_word(const char* line, const char* word) {
    const std::size_t n = std::strlen(word);
    return std::strncmp(line, word, n) == 0 && (line[n] == 0 || std::isspace(static_cast<unsigned char>(line[n])));
}

const char* skip_white_space(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

// After such a line the interface takes no move from the engine.
bool changes_or_ends_game(const command_row& row) {
    return is_one_of(row, {"force", "new", "variant", "setboard", "readfen", "undo", "remove", "result", "analyze"});
}

enum class thinking_answer { go_on, move_now, pause };

// One line that arrived while the engine thinks, trimmed of its line end.
thinking_answer act_while_thinking(const char* line) {
    // Refused in its turn, after the lines before it.
    if (handler_line_too_long) {
        keep_line(line, true);
        return thinking_answer::go_on;
    }
    // A blank before the "?" makes it an ordinary line.
    if (line[0] == '?') return thinking_answer::move_now;
    const char* cleaned = skip_white_space(line);
    const command_row& row = find_command(cleaned);
    if (is_one_of(row, {"random", "easy", "hard", "nopost", "post"})) {
        row.handle(cleaned);
        return thinking_answer::go_on;
    }
    // The clock fields hold the times of this move's start; the interface
    // sends both again before the engine's next move.
    if (is_one_of(row, {"otim", "time"})) return thinking_answer::go_on;
    if (is_word(row, "quit")) handle_quit(cleaned);
    if (begins_with_word(cleaned, "pause")) return thinking_answer::pause;
    keep_line(line);
    if (!changes_or_ends_game(row)) return thinking_answer::go_on;
    game_changed_while_thinking = true;
    return thinking_answer::move_now;
}

// Waits for "resume" and moves the start of the move's clock forward by the
// pause. Lines in between are dealt with as during thinking; one that ends
// the game, or the end of input, ends the pause too. True: play now.
bool pause_thinking(game* g) {
    const u64 paused_at = read_clock_us();
    bool move_now = false;
    for (;;) {
        // The engine waits for input here.
        if (prompt_mode) {
            const std::string prompt = format_prompt(g);
            std::fwrite(prompt.data(), 1, prompt.size(), stdout);
        }
        if (!read_handler_line()) break;
        const char* line = trim_line_end(handler_line);
        // A line refused for its length is never a "resume", whatever it
        // begins with. The engine waits on, so it is refused at once: while
        // paused nothing else would tell the user that the line did nothing.
        if (handler_line_too_long) {
            refuse_long_line(line);
            continue;
        }
        if (begins_with_word(skip_white_space(line), "resume")) break;
        if (act_while_thinking(line) == thinking_answer::move_now) move_now = true;
        if (game_changed_while_thinking) break;
    }
    g->time_control.think_start_us += read_clock_us() - paused_at;
    // At the end of input the engine plays now, so that the command loop
    // meets the end and the program ends.
    return move_now || input_ended;
}

void forget_expected_reply(game* g) {
    g->ponder_move = 0;
    generate_moves(legal_moves, g->board, g->board.side_to_move);
}

}  // namespace

bool read_input_line(char* buffer, std::size_t size, bool& too_long) {
    too_long = false;
    const std::size_t most = size - 2;
    std::size_t length = 0;
    const auto take = [&](char kept) {
        if (length < most) buffer[length++] = kept;
        else too_long = true;
    };
    // A CR is held until the next character tells whether it is the first
    // half of a CR LF line end, which counts no more than a LF does.
    bool held_cr = false;
    int c = 0;
    // One character at a time, up to the line end: a line is never left
    // half read, whatever it holds (a NUL among them).
    while ((c = std::getc(stdin)) != EOF && c != '\n') {
        if (held_cr) take('\r');
        held_cr = c == '\r';
        if (!held_cr) take(static_cast<char>(c));
    }
    // At the end of input a CR ends no line: it is the line's last character.
    if (c == EOF && held_cr) take('\r');
    // There is always room for the line end.
    if (c == '\n') buffer[length++] = '\n';
    buffer[length] = 0;
    return c != EOF || length > 0 || too_long;
}

void refuse_long_line(const char* start) {
    send_to_gui("Error (line longer than %zu characters): %.40s...\n", max_line_length, start);
}

bool has_kept_lines() { return !kept_lines.empty(); }

kept_line take_kept_line() {
    kept_line line = std::move(kept_lines.front());
    kept_lines.pop_front();
    return line;
}

void reset_input_handlers() {
    kept_lines.clear();
    game_changed_while_thinking = false;
    analyse_after_new = false;
    input_ended = false;
}

bool handle_input_while_thinking(game* g) {
    if (!is_input_pending()) return false;
    // Once the input has ended, every poll reports input and nothing more
    // will come: the search stops, and the command loop, after the lines it
    // kept, meets the end of input and ends the program.
    if (!read_handler_line()) return true;
    switch (act_while_thinking(trim_line_end(handler_line))) {
    case thinking_answer::go_on: return false;
    case thinking_answer::move_now: return true;
    case thinking_answer::pause: return pause_thinking(g);
    }
    return false;
}

bool interrupt_on_thinking_input(game* g) { return g->input_handler && is_input_pending() && g->input_handler(g); }

bool handle_input_while_analysing(game* g) {
    if (!is_input_pending()) return false;
    // Nothing will come any more: the analysis ends, and the command loop
    // meets the end of input at its next read.
    if (!read_handler_line()) {
        g->analyse_mode = 0;
        return true;
    }
    const char* line = trim_line_end(handler_line);
    if (handler_line_too_long) {
        refuse_long_line(line);
        return false;
    }
    if (line[0] == '.') return false;
    const char* cleaned = skip_white_space(line);
    const command_row& row = find_command(cleaned);
    if (is_word(row, "undo")) {
        if (g->ply_count) unmake_move(g);
        forget_expected_reply(g);
        return true;
    }
    if (is_word(row, "new")) {
        // A new game is orthodox chess, whatever was analysed, and the
        // analysis goes on from its start. The command loop builds it: the
        // game analysed now cannot be replaced under the analysis.
        keep_line(line);
        analyse_after_new = true;
        g->analyse_mode = 0;
        return true;
    }
    if (is_word(row, "setboard")) {
        parse_fen(g, setboard_text(cleaned));
        forget_expected_reply(g);
        return true;
    }
    if (is_word(row, "quit")) handle_quit(cleaned);
    if (is_one_of(row, {"force", "go", "variant", "readfen", "remove", "result"})) {
        keep_line(line);
        g->analyse_mode = 0;
        return true;
    }
    if (is_word(row, "exit")) {
        g->analyse_mode = 0;
        return true;
    }
    if (!is_unclaimed(row)) {
        // "hint", "ping", the settings and what the user does with the mouse
        // are answered or carried out now; none of them touches the position.
        row.handle(cleaned);
        return false;
    }
    if (!*cleaned) return true;
    if (!parse_and_make_user_move(g, cleaned)) {
        send_to_gui("Illegal move: %s\n", line);
        return false;
    }
    forget_expected_reply(g);
    return true;
}

}  // namespace vexlar
