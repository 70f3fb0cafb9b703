#include "search/time_control.h"

#include <sys/time.h>

#include <algorithm>
#include <array>

namespace vexlar {

u64 read_clock_us() {
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<u64>(now.tv_sec) * 1000000u + static_cast<u64>(now.tv_usec);
}

namespace {

// Charged microseconds of the current search at the previous clock poll, and
// the longest interval between two polls so far.
u64 previous_poll_us = 0;
u64 longest_interval_us = 0;

// What unwinding the search, printing the move and the way to the interface
// may take, beyond the poll interval.
constexpr u64 move_out_reserve_us = 10000;

// The search polls the clock only every so many nodes, and the move still
// has to be unwound, printed and carried to the interface: stopping at the
// allotment itself sends the move late by up to a poll interval. So the test
// stops once the next poll could come too late, taking the longest interval
// of this search with half as much again, since intervals vary with the
// position, plus a reserve for the move to go out. A pause moves the start
// forward and so does not count as an interval.
bool next_poll_too_late(const game* g, i64 allotment_ms) {
    const u64 elapsed_us = read_clock_us() - g->time_control.think_start_us;
    const u64 interval_us = elapsed_us > previous_poll_us ? elapsed_us - previous_poll_us : 0;
    previous_poll_us = elapsed_us;
    if (interval_us > longest_interval_us) longest_interval_us = interval_us;
    const u64 margin_us = longest_interval_us * 3 / 2 + move_out_reserve_us;
    return static_cast<i64>((elapsed_us + margin_us) / 1000) >= allotment_ms;
}

}  // namespace

void start_move_clock(game* g) {
    g->time_control.think_start_us = read_clock_us();
    previous_poll_us = longest_interval_us = 0;
}

i64 get_elapsed_ms(const game* g) {
    return static_cast<i64>((read_clock_us() - g->time_control.think_start_us) / 1000);
}

namespace {

search_callback chained_clock_test = nullptr;
search_callback chained_test = nullptr;

bool run_chained_tests(game* g) {
    return (chained_clock_test && chained_clock_test(g)) || (chained_test && chained_test(g));
}

// The interrupt test that the game's clock set, past a chained test.
search_callback clock_test(const game* g) {
    return g->search_interrupt == run_chained_tests ? chained_clock_test : g->search_interrupt;
}

}  // namespace

void chain_search_interrupt(game* g, search_callback test) {
    chained_clock_test = clock_test(g);
    chained_test = test;
    g->search_interrupt = run_chained_tests;
}

void unchain_search_interrupt(game* g) {
    if (g->search_interrupt == run_chained_tests) g->search_interrupt = chained_clock_test;
    chained_clock_test = chained_test = nullptr;
}

namespace {

// Sudden death: the clock, less the interface's cost of this many moves, is
// spread over the moves the game is still expected to have: as many at its
// start, and half as many more as each side has made so far, since a game
// that has gone on long tends to go on long. XBoard charges its move
// animation on every move, and a long game must not find the clock spent on
// its first moves.
constexpr i64 sudden_death_horizon = 40;
// With a move count, the period is planned as if it had this many moves
// more, which stay on the clock when it ends: the last moves of a period
// then never stake the whole clock on a stop that comes late or on a period
// counted one move short.
constexpr i64 period_reserve_moves = 2;

// The interface's cost per move, as the most any of the last moves cost,
// starting from what XBoard's move animation costs with its default
// settings (70 to 99 ms). A cost beyond five seconds is not believed.
constexpr i32 overhead_samples = 8;
constexpr i64 longest_overhead_ms = 5000;
std::array<i32, overhead_samples> overhead_ms = [] {
    std::array<i32, overhead_samples> samples{};
    samples.fill(default_interface_overhead_ms);
    return samples;
}();
int next_overhead_sample = 0;

}  // namespace

void reset_interface_overhead() {
    overhead_ms.fill(default_interface_overhead_ms);
    next_overhead_sample = 0;
}

void note_interface_overhead_ms(i64 sample_ms) {
    overhead_ms[next_overhead_sample] = static_cast<i32>(std::clamp<i64>(sample_ms, 0, longest_overhead_ms));
    next_overhead_sample = (next_overhead_sample + 1) % overhead_samples;
}

i32 interface_overhead_ms() { return *std::max_element(overhead_ms.begin(), overhead_ms.end()); }

i32 compute_time_for_move_ms(game* g) {
    const time_control& tc = g->time_control;
    if (g->no_time_limit) return is_input_pending() ? 0 : 2147483647;
    if (tc.fixed_move_time) return tc.fixed_move_time;
    if (!clock_test(g)) return 2147483647;
    const int s = tc.search_side & 1;
    const i64 time_left = tc.time_left[s], increment = tc.time_increment[s], to_go = tc.moves_to_go;
    const i64 overhead = interface_overhead_ms();
    // The clock holds the time left and the increments of all the moves of
    // the horizon but the last; the interface takes its cost on every move of
    // a period, and on the first moves of the sudden-death horizon. Values
    // are bounded by the commands (periods of at most a million moves, times
    // within 32 bits), so none of this overflows.
    const i64 moves_made = tc.search_ply > 0 ? tc.search_ply / 2 : 0;
    const i64 horizon = to_go > 0 ? to_go + period_reserve_moves : sudden_death_horizon + moves_made / 2;
    const i64 costed_moves = to_go > 0 ? horizon : sudden_death_horizon;
    const i64 share = (time_left + (horizon - 1) * increment - costed_moves * overhead) / horizon;
    // The extra time of a failing root move counts while the move stays
    // within half of what the clock holds.
    const i64 usable = time_left - overhead;
    i64 result = share + tc.extra_time;
    if (result > usable / 2) result = share;
    // Never more than the clock holds, less this move's cost to the
    // interface and as much again, for a move the interface takes longer
    // over than it did lately.
    result = std::min(result, usable - overhead);
    return static_cast<i32>(std::clamp<i64>(result, 0, 2147483647));
}

bool is_time_up(game* g) { return next_poll_too_late(g, compute_time_for_move_ms(g)); }
bool is_fixed_time_up(game* g) { return next_poll_too_late(g, g->time_control.fixed_move_time); }

void set_fixed_move_time(game* g, i32 ms) {
    g->time_control.fixed_move_time = ms;
    g->search_interrupt = is_fixed_time_up;
}

void set_normal_time_control(game* g) {
    g->time_control.fixed_move_time = 0;
    g->search_interrupt = is_time_up;
}

bool interrupt_on_input(game*) { return is_input_pending(); }
bool stop_ponder_on_input(game*) { return is_input_pending(); }

search_callback install_input_interrupt(game* g) {
    g->search_interrupt = interrupt_on_input;
    return interrupt_on_input;
}

void clear_search_interrupt(game* g) { g->search_interrupt = nullptr; }

}  // namespace vexlar
