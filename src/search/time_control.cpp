#include "search/time_control.h"

#include <sys/time.h>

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

i32 compute_time_for_move_ms(game* g) {
    const time_control& tc = g->time_control;
    if (g->no_time_limit) return is_input_pending() ? 0 : 2147483647;
    if (tc.fixed_move_time) return tc.fixed_move_time;
    if (!clock_test(g)) return 2147483647;
    const int s = tc.search_side & 1;
    const i64 time_left = tc.time_left[s], increment = tc.time_increment[s], to_go = tc.moves_to_go;
    i64 base;
    if (to_go > 0) {
        base = time_left / to_go;
        if (to_go <= 4) base = static_cast<i64>(static_cast<double>(base) * 0.95);
    } else if (to_go < 0) {
        base = time_left / 10;
    } else {
        base = tc.search_ply >= 20 ? time_left / 20 : time_left / (tc.search_ply + 15);
    }
    if (increment / 2 < time_left) base += increment / 2;
    i64 result = base + tc.extra_time;
    if (result >= time_left) result = base;
    if (5 * increment > time_left) result = 3 * increment / 4;
    if (result > 2147483647) result = 2147483647;
    if (result < -2147483647) result = -2147483647;
    return static_cast<i32>(result);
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
