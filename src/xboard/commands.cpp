#include "xboard/commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "board/castling_tables.h"
#include "board/dumps.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/piece_set.h"
#include "board/regular_file.h"
#include "board/zobrist.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "search/time_control.h"
#include "xboard/frontend.h"
#include "xboard/input_handlers.h"
#include "xboard/protocol.h"
#include "xboard/user_move.h"

namespace vexlar {

const char* text_from(const char* line, int position) {
    const std::size_t length = std::strlen(line);
    const std::size_t offset = position > 1 ? static_cast<std::size_t>(position - 1) : 0;
    return line + (offset < length ? offset : length);
}

bool read_i32(const char* text, i32& value) {
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (end == text) return false;
    constexpr long long low = std::numeric_limits<i32>::min(), high = std::numeric_limits<i32>::max();
    value = static_cast<i32>(n < low ? low : n > high ? high : n);
    return true;
}

bool read_u64(const char* text, u64& value) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (end == text) return false;
    value = n;
    return true;
}

void handle_xboard(const char*) {
    prompt_mode = false;
    xboard_mode = true;
    send_to_gui("\n");
}

void handle_protover(const char*) { send_handshake(); }

void handle_rejected(const char* line) {
    if (std::strstr(text_from(line, 8), "Load variants")) resend_options = true;
}

namespace {

// A switch of the thinking output holds for the running game too: an
// interface that turns it off or on mid-game expects it now.
void switch_thinking_output(output_hook hook) {
    set_thinking_output_hook(hook);
    if (current_game) current_game->thinking_output = hook;
}

// Milliseconds as the clock fields hold them.
i32 clamp_ms(i64 ms) { return static_cast<i32>(ms > 2147483647 ? 2147483647 : ms < -2147483647 ? -2147483647 : ms); }

const char* skip_white_space(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

// The table creator falls back to smaller tables when memory runs short.
// The interface learns what was obtained, and later games ask for that, so
// that the message comes once.
void report_table_shortfall(const game* g) {
    const u64 obtained = g->transposition_table ? g->transposition_table->table_size : 0;
    if (obtained >= g->tt_entries) return;
    send_telluser("Hash table of %llu entries could not be allocated; using %llu entries\n",
                  static_cast<unsigned long long>(g->tt_entries), static_cast<unsigned long long>(obtained));
    if (obtained) tt_size_setting = obtained;
}

}  // namespace

void handle_memory(const char* line) {
    const char* text = skip_white_space(text_from(line, 8));
    u64 megabytes = 0;
    // Formatted input would wrap a negative size into an enormous one.
    if (*text == '-' || !read_u64(text, megabytes)) {
        send_telluser("Warning: '%s' names no size in megabytes; ignored\n", line);
        return;
    }
    // Megabytes beyond 2^44 would wrap the byte count; the table creator
    // trims any size to what memory allows.
    const unsigned __int128 entries = static_cast<unsigned __int128>(megabytes) * 1048576 / 24;
    tt_size_setting = entries > std::numeric_limits<u64>::max() ? std::numeric_limits<u64>::max()
                                                                 : static_cast<u64>(entries);
    if (!current_game) return;
    resize_transposition_table(current_game, tt_size_setting);
    report_table_shortfall(current_game);
}

void handle_analyze(const char*) {
    if (!current_game) return;
    switch_thinking_output(send_to_gui);
    force_mode = true;
    current_game->analyse_mode = 1;
}

void handle_force(const char*) { force_mode = true; }

void handle_sd(const char* line) {
    if (std::strncmp(line, "sd", 2) == 0) read_i32(line + 2, depth_limit);
}

void handle_go(const char*) {
    game* g = current_game;
    if (!g) return;
    engine_side = g->board.side_to_move;
    force_mode = false;
    time_control& tc = g->time_control;
    if (tc.moves_per_period == 0) return;
    const i64 moves_made = static_cast<i64>(g->ply_count / 2 + (g->board.side_to_move == 0 ? g->ply_count % 2 : 0));
    tc.moves_to_go = static_cast<i32>(tc.moves_per_period - moves_made % tc.moves_per_period);
}

void handle_prompt_on(const char*) { prompt_mode = true; }
void handle_prompt_off(const char*) { prompt_mode = false; }

namespace {

// On boards of more than ten ranks "a1" occurs in "a12" too: of the names in
// the text the longest is meant, and of names as long the first. -1: none.
int find_named_square(const char* text) {
    int found = -1;
    std::size_t found_length = 0;
    const int squares = board_width * board_height;
    for (int s = 0; s < squares; ++s) {
        const char* name = square_names[s];
        if (name && std::strlen(name) > found_length && std::strstr(text, name)) {
            found = s;
            found_length = std::strlen(name);
        }
    }
    return found;
}

}  // namespace

void handle_lift(const char* line) {
    if (!current_game) return;
    lifted_square = find_named_square(text_from(line, 6));
    if (lifted_square >= 0) send_highlight(current_game, lifted_square);
}

void handle_put(const char* line) {
    if (!current_game || lifted_square < 0) return;
    const int square = find_named_square(text_from(line, 5));
    // XBoard puts a promoting piece down twice, the second time where the
    // button is released; the first put is the one it may wait on.
    if (square >= 0) send_promotion_choice(current_game, lifted_square, square);
    lifted_square = -1;
}

void handle_random(const char*) { seed_random(static_cast<u32>(std::time(nullptr))); }

void handle_ponder_off(const char*) { ponder_enabled = false; }
void handle_ponder_on(const char*) { ponder_enabled = true; }

void handle_nopost(const char*) { switch_thinking_output(nullptr); }
void handle_post(const char*) { switch_thinking_output(send_to_gui); }

void handle_ping(const char* line) { send_to_gui("pong %s\n", text_from(line, 6)); }

void handle_nps(const char* line) {
    read_i32(text_from(line, 5), nps_setting);
    if (!current_game) return;
    current_game->node_limit = 0;
    if (move_time_setting > 0 && nps_setting > 0)
        current_game->node_limit = static_cast<u64>(nps_setting) * static_cast<u64>(move_time_setting);
}

void handle_maxnodes(const char* line) {
    if (!current_game) return;
    u64 nodes = 0;
    read_u64(text_from(line, 10), nodes);
    current_game->node_limit = nodes;
}

void handle_quit(const char*) { std::exit(0); }

namespace {

void announce_setup() {
    if (!current_game->xboard_pieces.empty() && !current_game->start_fen.empty())
        send_to_gui("setup %s %s\n", current_game->xboard_pieces.c_str(), current_game->start_fen.c_str());
}

// A set-up that fails part way has already laid out the board, the squares'
// names, the movement tables and the pieces' letters for its own rules, and
// the castlings in force. Building the live set-up once more gives the game
// in progress its own back (its letters come from the game, which may use
// the interface's): a file variant from the text it was read from, however
// the file has changed since. The castlings in force may be the position's
// own (a shuffled array), so those from before are put back as they were.
void restore_live_tables(const castling_definitions& in_force) {
    destroy_game(live_setup == setup_variant_from_file ? load_variant_from_text(live_file_source) : live_setup());
    restore_castling_definitions(in_force);
    load_notation_letters(current_game->piece_set);
    apply_xboard_square_names();
}

// A new game of the current set-up; when that set-up cannot build one, the
// user learns why, the game in progress goes on as it was and its set-up is
// current again (before the first game, orthodox chess is).
game* build_game() {
    const castling_definitions in_force = current_castling_definitions();
    if (game* g = current_setup ? current_setup() : nullptr) return g;
    if (current_setup == setup_variant_from_file && !variant_file_refusal.empty())
        send_telluser("%s\n", variant_file_refusal.c_str());
    send_to_gui("telluser Could not initialise game!\n");
    if (current_game) {
        current_setup = live_setup;
        if (live_setup == setup_variant_from_file) selected_file_variant = live_file_variant;
        restore_live_tables(in_force);
        return nullptr;
    }
    current_setup = live_setup = setup_chess;
    return setup_chess();
}

}  // namespace

bool start_game(bool announce) {
    game* g = build_game();
    if (!g) {
        // The interface that asked for the variant learns what is played
        // instead, as long as no move has made the set-up line stale.
        if (announce && current_game->ply_count == 0) announce_setup();
        return false;
    }
    destroy_game(current_game);
    current_game = g;
    // Reports about the old game's clock say nothing about the new one's.
    clock_reports = clock_report_state{};
    live_setup = current_setup;
    live_file_variant = selected_file_variant;
    if (live_setup == setup_variant_from_file) live_file_source = std::move(variant_file_source);
    apply_xboard_conventions(current_game);
    resize_transposition_table(current_game, tt_size_setting);
    start_new_game(current_game);
    report_table_shortfall(current_game);
    if (announce) {
        announce_setup();
        apply_xboard_square_names();
    }
    return true;
}

void handle_new(const char*) {
    // The interface sends "variant" after "new" only for a game that is not
    // orthodox chess, so "new" alone is orthodox chess, whatever was played.
    current_setup = setup_chess;
    const bool analysing = analyse_after_new;
    analyse_after_new = false;
    if (!start_game(true)) return;
    if (analysing) {
        current_game->analyse_mode = 1;
        return;
    }
    depth_limit = default_depth_limit;
    nps_setting = -1;
    engine_side = 1;
    // The engine plays black at once whatever force mode was.
    force_mode = false;
}

void handle_undo(const char*) {
    if (current_game && current_game->ply_count) unmake_move(current_game);
}

void handle_remove(const char* line) {
    handle_undo(line);
    handle_undo(line);
}

const char* setboard_text(const char* line) {
    const char* blank = std::strchr(line, ' ');
    if (!blank) return nullptr;
    while (*blank == ' ') ++blank;
    return blank;
}

void handle_setboard(const char* line) {
    if (!current_game) start_game(false);
    parse_fen(current_game, setboard_text(line));
}

void handle_eval(const char*) {
    if (current_game)
        std::printf("%d\n", evaluate_position(current_game, current_game->board.side_to_move, -16000, 16000));
}

void handle_pieceinfo(const char*) {
    if (current_game) print_piece_info(current_game);
}

void handle_readfen(const char* line) {
    // Only the first line is read, so the file's size does not matter.
    std::FILE* file = open_regular_file(text_from(line, 9));
    if (!file) return;
    char text[4096];
    const bool read = std::fgets(text, sizeof text, file) != nullptr;
    std::fclose(file);
    if (!read) return;
    // The line end is no field of the position: kept, it would be read as a
    // castling field that takes every castling right away.
    text[std::strcspn(text, "\r\n")] = 0;
    if (!current_game) start_game(false);
    parse_fen(current_game, text);
}

void handle_st(const char* line) {
    i32 seconds = 0;
    if (!read_i32(text_from(line, 4), seconds)) return;
    if (seconds < 0) {
        send_to_gui("telluser Warning: ignoring a negative time per move\n");
        return;
    }
    move_time_setting = seconds;
    if (!current_game) return;
    set_fixed_move_time(current_game, clamp_ms(static_cast<i64>(seconds) * 1000));
    if (nps_setting > 0) current_game->node_limit = static_cast<u64>(nps_setting) * static_cast<u64>(seconds);
}

void handle_hint(const char*) {
    if (!current_game || !current_game->ponder_move) return;
    char text[256];
    send_to_gui("Hint: %s\n", format_move_long_algebraic(current_game->ponder_move, text));
}

namespace {

// The clock fields hold the reported time less a reserve: 200 ms, or 100 ms
// of a clock that holds less.
i32 clock_field_ms(i64 reported_ms) {
    if (reported_ms > 200) return clamp_ms(reported_ms - 200);
    if (reported_ms > 100) return clamp_ms(reported_ms - 100);
    return clamp_ms(reported_ms);
}

// "time" and "otim" read centiseconds; false, with the interface told, when
// the line gives none.
bool read_reported_ms(const char* line, int position, i64& ms) {
    i32 centiseconds = 0;
    if (!read_i32(text_from(line, position), centiseconds)) {
        send_telluser("Warning: '%s' names no time; the clock is unchanged\n", line);
        return false;
    }
    ms = static_cast<i64>(centiseconds) * 10;
    return true;
}

}  // namespace

void handle_time(const char* line) {
    game* g = current_game;
    if (!g) return;
    i64 reported = 0;
    if (!read_reported_ms(line, 6, reported)) return;
    time_control& tc = g->time_control;
    // The first report after a move of the engine prices it: what the clock
    // lost, the increment given back, beyond what the engine measured, is
    // the interface's own cost. Only a clock that runs over moves tells;
    // with a fixed time per move the interface resets it every move.
    clock_report_state& reports = clock_reports;
    if (reports.move_pending && g->ply_count == reports.move_ply && tc.fixed_move_time == 0)
        note_interface_overhead_ms(reports.clock_before_ms + reports.increment_ms - reported - reports.used_ms);
    reports.move_pending = false;
    reports.engine_clock_known = true;
    reports.engine_clock_ms = reported;
    // A negative time is the interface's word that the flag has fallen; the
    // allotment is then nothing.
    tc.time_left[0] = tc.time_left[1] = clock_field_ms(reported);
    // The interface reports the clock before every move also when it has set
    // a fixed time per move, which holds until "level" or a new game.
    if (tc.fixed_move_time == 0) set_normal_time_control(g);
}

void handle_otim(const char* line) {
    if (!current_game) return;
    i64 reported = 0;
    if (!read_reported_ms(line, 6, reported)) return;
    // Which side the engine plays is settled only when it is to move ("go"
    // may follow); its opponent's clock is set then.
    clock_reports.opponent_clock_known = true;
    clock_reports.opponent_time_left = clock_field_ms(reported);
}

void handle_result(const char*) {
    // The game is over: the engine plays again only when a command asks it
    // to ("go", "new").
    force_mode = true;
}

namespace {

// The numbers of "level": moves, minutes, seconds after a colon, then the
// increment in seconds. Any of them may have a fraction ("level 0 0:10 0.1"
// is what XBoard sends for a tenth of a second) or be far out of range; they
// are read as floating point and bounded before they become milliseconds.
struct level_numbers {
    double moves = 0;
    double minutes = 0;
    double seconds = 0;
    double increment = 0;
};

bool read_level(const char* text, bool with_seconds, level_numbers& numbers) {
    auto next = [&text](double& value) {
        char* end = nullptr;
        value = std::strtod(text, &end);
        if (end == text || !std::isfinite(value)) return false;
        text = end;
        return true;
    };
    if (!next(numbers.moves) || !next(numbers.minutes)) return false;
    if (with_seconds) {
        if (*text != ':') return false;
        ++text;
        if (!next(numbers.seconds)) return false;
    }
    return next(numbers.increment);
}

}  // namespace

void handle_level(const char* line) {
    if (!current_game) return;
    level_numbers numbers;
    if (!read_level(text_from(line, 7), std::strchr(line, ':') != nullptr, numbers)) {
        send_telluser("Warning: cannot read the time control '%s'; it is unchanged\n", line);
        return;
    }
    const auto [moves, minutes, seconds, increment] = numbers;
    if (moves < 0 || minutes < 0 || seconds < 0 || increment < 0) {
        send_telluser("Warning: negative numbers in the time control '%s'; it is unchanged\n", line);
        return;
    }
    time_control& tc = current_game->time_control;
    tc.moves_per_period = tc.moves_to_go = 0;
    tc.time_increment[0] = tc.time_increment[1] = 0;
    // Bounded in seconds first: a million minutes or seconds, ten million
    // seconds of increment; each is far beyond what the clock fields hold.
    const double base_seconds = std::min(minutes, 1e6) * 60 + std::min(seconds, 1e6);
    i64 base = static_cast<i64>(base_seconds * 1000 + 0.5);
    const i64 increment_ms = static_cast<i64>(std::min(increment, 1e7) * 1000 + 0.5);
    if (increment_ms == 0 && base > 200) base -= 200;
    tc.time_increment[0] = tc.time_increment[1] = clamp_ms(increment_ms);
    tc.time_left[0] = tc.time_left[1] = clamp_ms(base);
    tc.moves_per_period = tc.moves_to_go = static_cast<i32>(std::min(moves, 1e6));
    set_normal_time_control(current_game);
}

void handle_board(const char*) {
    if (current_game) dump_board(current_game->board);
}

void handle_moves(const char*) {
    if (current_game) {
        std::printf("%d moves\n", legal_moves.count);
        char text[256];
        for (int i = 0; i < legal_moves.count; ++i) std::printf("%s ", format_move_long_algebraic(legal_moves.moves[i], text));
    }
    std::printf("\n");
}

void handle_move_text(const char* line) {
    if (!current_game) {
        send_to_gui("Illegal move: %s\n", line);
        return;
    }
    if (!parse_and_make_user_move(current_game, line) && *line) send_to_gui("Illegal move: %s\n", line);
}

void ignore_command(const char*) {}

}  // namespace vexlar
