#include "xboard/commands.h"
#include "xboard/user_move.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "board/geometry.h"
#include "board/zobrist.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"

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

void handle_memory(const char* line) {
    u64 megabytes = 0;
    if (!read_u64(text_from(line, 8), megabytes)) return;
    // Megabytes beyond 2^44 would wrap the byte count; the table creator
    // trims any size to what memory allows.
    const unsigned __int128 entries = static_cast<unsigned __int128>(megabytes) * 1048576 / 24;
    tt_size_setting = entries > std::numeric_limits<u64>::max() ? std::numeric_limits<u64>::max()
                                                                 : static_cast<u64>(entries);
    if (current_game) resize_transposition_table(current_game, tt_size_setting);
}

void handle_analyze(const char*) {
    if (!current_game) return;
    set_thinking_output_hook(send_to_gui);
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

void handle_lift(const char* line) {
    if (!current_game) return;
    const char* text = text_from(line, 6);
    const int squares = board_width * board_height;
    for (int s = 0; s < squares; ++s) {
        if (square_names[s] && std::strstr(text, square_names[s])) {
            send_highlight(current_game, s);
            return;
        }
    }
}

void handle_random(const char*) { seed_random(static_cast<u32>(std::time(nullptr))); }

void handle_ponder_off(const char*) { ponder_enabled = false; }
void handle_ponder_on(const char*) { ponder_enabled = true; }

void handle_nopost(const char*) { set_thinking_output_hook(nullptr); }
void handle_post(const char*) { set_thinking_output_hook(send_to_gui); }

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

void handle_move_text(const char* line) {
    if (!current_game) {
        send_to_gui("Illegal move: %s\n", line);
        return;
    }
    if (!parse_and_make_user_move(current_game, line) && *line) send_to_gui("Illegal move: %s\n", line);
}

void ignore_command(const char*) {}

}  // namespace vexlar
