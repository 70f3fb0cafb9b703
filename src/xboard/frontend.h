// Process-wide state of the front end: the settings that live for the whole
// run and the state of the command loop, which the command handlers share.
#pragma once

#include <cstddef>
#include <string>

#include "board/game.h"
#include "board/move.h"
#include "variants/setups.h"
#include "variants/variant_file.h"

namespace vexlar {

// The longest input line the engine takes, its line end not counted; a
// longer one is refused as a whole.
inline constexpr std::size_t max_line_length = 65535;
// An input line buffer holds such a line, its line end and its NUL.
inline constexpr std::size_t line_buffer_size = max_line_length + 2;
// The message buffer holds a message of at most 65,535 characters and its NUL.
inline constexpr std::size_t message_buffer_size = 65536;

inline constexpr i32 default_depth_limit = 60;

extern bool prompt_mode;
extern bool xboard_mode;  // never cleared once "xboard" arrives
extern bool ponder_enabled;
extern variant_setup current_setup;
extern variant_setup fairy_setup;
extern variant_setup seirawan_setup;
// The set-up that built the game in progress (and, when that is the file
// set-up, the file variant it read and what it read it from), to return to
// when a new choice cannot be set up.
extern variant_setup live_setup;
extern int live_file_variant;
extern variant_source live_file_source;
extern move_list legal_moves;  // of the side to move, for "moves"
extern char message_buffer[message_buffer_size];
extern char handler_line[line_buffer_size];

// The command loop's own state.
extern game* current_game;  // none until a command creates a game
extern char input_line[line_buffer_size];
extern i32 engine_side;
extern bool force_mode;
extern i32 depth_limit;
extern i32 nps_setting;        // -1: not set
extern i32 move_time_setting;  // seconds; 0: not set
extern u64 tt_size_setting;
extern bool resend_options;
// The square of the piece the user last picked up ("lift"), or -1.
extern int lifted_square;

// What the interface's clock reports have told since the engine's last move
// on the clock, and that move, which the next "time" prices: the engine's
// clock as reported before it (ms, as sent), the increment it earned, and
// the time the engine measured from the start of its search until the move
// went out.
struct clock_report_state {
    bool engine_clock_known = false;
    i64 engine_clock_ms = 0;
    bool opponent_clock_known = false;
    i32 opponent_time_left = 0;  // as the clock fields hold it
    bool move_pending = false;
    u64 move_ply = 0;  // the game's ply count after the move
    i64 clock_before_ms = 0;
    i64 increment_ms = 0;
    i64 used_ms = 0;
};
extern clock_report_state clock_reports;

}  // namespace vexlar

namespace vexlar {

// In XBoard mode boards of ten or more ranks number their ranks from 0, in
// move input and in all output; the square names are rewritten so.
void apply_xboard_square_names();

// In XBoard mode a new game takes what XBoard uses for the variant where it
// knows the variant by name: its start position, and its piece letters in
// every position, move and piece string. Called before the game starts.
void apply_xboard_conventions(game* g);

}  // namespace vexlar
