// The engine's clock, the time allotted to a move, and the interrupt tests
// that stop a search.
#pragma once

#include "board/game.h"

namespace vexlar {

u64 read_clock_us();
void start_move_clock(game* g);
i64 get_elapsed_ms(const game* g);
i32 compute_time_for_move_ms(game* g);

// What the interface's clock charges for a move beyond the engine's own time
// (drawing and animating the move, passing it on): the allotment keeps it
// back on every move. Learned from samples, one per move played on the clock
// (what the clock charged less what the engine measured); until there are
// enough, the default is taken, which covers XBoard's move animation.
inline constexpr i32 default_interface_overhead_ms = 100;
i32 interface_overhead_ms();
void note_interface_overhead_ms(i64 sample_ms);
// Back to the default, with no samples.
void reset_interface_overhead();
bool is_time_up(game* g);
bool is_fixed_time_up(game* g);
void set_fixed_move_time(game* g, i32 ms);
void set_normal_time_control(game* g);
bool interrupt_on_input(game* g);
bool stop_ponder_on_input(game* g);
search_callback install_input_interrupt(game* g);
void clear_search_interrupt(game* g);

// For the span of one search, `test` is polled after the installed interrupt
// test, which keeps deciding the allotment: a game without a clock stays
// without a time limit. The previous test comes back with the unchain.
void chain_search_interrupt(game* g, search_callback test);
void unchain_search_interrupt(game* g);

// Whether input waits on standard input, without blocking.
bool is_input_pending();
// Blocks until is_input_pending would answer true.
void wait_for_input();

}  // namespace vexlar
