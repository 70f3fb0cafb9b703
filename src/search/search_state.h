// The state one search shares between the driver, the alpha-beta nodes and
// the quiescence search: counters, the abort flag, and the score helpers.
#pragma once

#include "board/game.h"

namespace vexlar {

// Cleared by the driver at every search start; they keep their values after
// a search until the next one starts.
extern u8 abort_search;
extern u64 nodes_visited;
extern u64 moves_searched;
extern i32 tt_hits;
extern i32 branches_pruned;

inline constexpr i32 mate_score = 16000;
inline constexpr i32 mate_bound = 15000;  // any score beyond it in size is a mate score

// A node at this ply or deeper answers with the static evaluation: its
// children would need per-ply table entries beyond the tables' end.
inline constexpr int deepest_search_ply = max_search_ply - 3;

// Mate and rule scores carry the distance from the root.
inline i32 adjust_score_for_ply(i32 score, int ply) {
    return (score > mate_bound || score < -mate_bound) ? score + ply : score;
}

// A packed move with two pick-ups and one drop: a capture, en passant or a
// capture-promotion.
inline bool is_capture(move m) { return pickup_count(m) == 2 && drop_count(m) == 1; }

// The node limit, tested at every node entry before anything else: a node
// that returned early without the test could let the count pass the limit,
// and the search would never stop on it.
inline bool node_limit_reached(const game* g) {
    if (g->node_limit && moves_searched == g->node_limit) abort_search = 1;
    return abort_search != 0;
}

// The interrupt test is polled whenever the node count is a multiple of
// this. A clock read and a look at the input cost little, while a coarse
// poll costs time: at half a million nodes a second, 32,768 nodes take
// 65 ms, more than the whole increment of a fast game, and every move
// would be at least that late.
inline constexpr u64 interrupt_poll_mask = 1024 - 1;

// The interrupt test; true when the search must stop.
inline bool poll_search_stop(game* g) {
    if (g->search_interrupt && (nodes_visited & interrupt_poll_mask) == 0)
        abort_search |= g->search_interrupt(g) ? 1 : 0;
    return abort_search != 0;
}

// The node at ply takes over the line of its child at ply + 1 behind move m.
inline void take_over_child_line(game* g, int ply, move m) {
    const int own = ply + 1, child = ply + 2;
    g->pv_table[own][own] = m;
    g->pv_length[own] = own + 1;
    if (g->pv_length[child] > child) {
        for (int row = child; row < g->pv_length[child]; ++row) g->pv_table[row][own] = g->pv_table[row][child];
        g->pv_length[own] = g->pv_length[child];
        g->pv_quiescence_length[own] = g->pv_quiescence_length[child];
        g->pv_hash_cut[own] = g->pv_hash_cut[child];
    }
}

}  // namespace vexlar
