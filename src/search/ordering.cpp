/*
 * Scores the moves of a search node, hands them out best first, and learns from finished searches
 * which moves to try sooner. score_moves reads the killer and counter-move tables that
 * record_move_result fills, so results at one node steer the order at later ones. Those tables are
 * indexed by ply or by the previous move. record_move_result takes the mover from side_to_move, so
 * the searched move must already be taken back when it is called.
 */
#include "search/ordering.h"

#include <algorithm>

#include "search/eval_tables.h"
#include "search/search_state.h"
#include "search/see.h"

namespace vexlar {

i32 piece_square_value(int type, int side, int square) {
    const i32 v = piece_square_table[type][side][square];
    return side ? -v : v;
}

namespace {

inline int counter_index(move previous_move) {
    // Each from-square owns 128 slots: a move from 12 to 28 has index 1564.
    return move_from_square(previous_move) * 128 + move_to_square(previous_move);
}

// The first test that matches decides, so the order of the tests matters as much as the numbers.
i32 score_move(game* g, const board& b, move m, int ply, move hash_move, move counter) {
    if (m == hash_move) return 16000;
    if (m == g->mate_killers[ply]) return 15900;
    // Tested before captures, so a capturing promotion is ranked by its new piece: a piece worth
    // 900 scores 2050.
    if (is_promotion(m)) return b.pieces->piece_value[element_type(first_drop(m))] + 1150;
    if (is_capture(m)) {
        if (m == g->capture_killers_1[ply] || m == g->capture_killers_2[ply]) return 1050;
        const i32 x = evaluate_static_exchange(b, m);
        // A winning exchange is lifted above the quiet killers, a gain of 1 giving 1101. Even and
        // losing ones keep their value of 0 or less.
        return x > 0 ? x + 1100 : x;
    }
    if (m == g->killer_moves_1[ply]) return 1100;
    if (m == g->killer_moves_2[ply]) return 1090;
    if (counter && m == counter) return 1000;
    const i32 bonus = m == g->threat_moves[ply] ? 1000 : 0;
    // Two plies back the same side was to move, so its killers there may work here too.
    if (ply >= 3 && m == g->killer_moves_1[ply - 2]) return bonus + 1080;
    if (ply >= 3 && m == g->killer_moves_2[ply - 2]) return bonus + 1070;
    if (is_castling_shape(m)) return bonus + 500;
    const move_element mover = move_element_at(m, 0);
    const int t = element_type(mover), s = element_colour(mover);
    // Quiet moves rank by what the piece gains in placement: going from a square worth 10 to one
    // worth 35 adds 25.
    return bonus + piece_square_value(t, s, move_to_square(m)) - piece_square_value(t, s, element_square(mover));
}

}  // namespace

// Flipping the sign bit makes signed scores compare correctly as unsigned numbers: -1 becomes
// 0x7FFFFFFF and 0 becomes 0x80000000. The score fills the upper half of the key. count must not
// exceed move_list_capacity.
score_order::score_order(const i32* scores, int count) : count_(count) {
    // The index in the low bits makes every key distinct, so the order is
    // the same whatever the sorting method, and among equal scores the
    // larger index sorts first. Many equal scores (quiet moves) would make
    // an insertion sort quadratic.
    for (int i = 0; i < count; ++i)
        keys_[i] = (static_cast<u64>(static_cast<u32>(scores[i]) ^ 0x80000000u) << 32) | static_cast<u32>(i);
}

int score_order::next() {
    // Most cut-offs come within the first moves.
    constexpr int picks_by_scan = 2;
    if (taken_ < picks_by_scan) {
        int best = taken_;
        for (int i = taken_ + 1; i < count_; ++i)
            if (keys_[i] > keys_[best]) best = i;
        // The swap gathers the keys already handed out at the front, so later scans and the sort
        // leave them alone.
        std::swap(keys_[taken_], keys_[best]);
    } else if (taken_ == picks_by_scan) {
        // Runs once, on the third call; after that taken_ has moved on and each call just reads
        // the next key.
        std::sort(keys_ + taken_, keys_ + count_, [](u64 a, u64 b) { return a > b; });
    }
    return static_cast<i32>(static_cast<u32>(keys_[taken_++]));
}

void sort_by_score(const i32* scores, i32* order, int count) {
    score_order sorted(scores, count);
    for (int i = 0; i < count; ++i) order[i] = sorted.next();
}

void score_moves(game* g, const move_list& list, int ply, move hash_move, move previous_move, i32* scores) {
    const board& b = g->board;
    const move counter = previous_move ? g->counter_moves[counter_index(previous_move)][b.side_to_move] : 0;
    for (int i = 0; i < list.count; ++i) scores[i] = score_move(g, b, list.moves[i], ply, hash_move, counter);
}

void order_moves(game* g, const move_list& list, int ply, move hash_move, move previous_move, i32* scores,
                 i32* order) {
    score_moves(g, list, ply, hash_move, previous_move, scores);
    sort_by_score(scores, order, list.count);
}

void record_move_result(game* g, move m, i32 value, i32 alpha, i32 beta, int ply, bool in_check,
                        move previous_move, i32 ordering_score) {
    const int side = g->board.side_to_move;
    i32& history = g->history_scores[element_type(move_element_at(m, 0))][side][move_to_square(m)];
    if (value <= alpha) {
        // One raise of alpha outweighs five failures, as it adds 5 where a failure takes 1.
        --history;
        return;
    }
    history += 5;
    const bool quiet = !is_capture(m) && !is_promotion(m);
    // A counter move is learned from any raise of alpha, while the killers below need a beta
    // cut-off.
    if (!in_check && quiet && previous_move) g->counter_moves[counter_index(previous_move)][side] = m;
    if (value < beta) return;
    // Storing the first killer again would copy it into both slots and lose the second.
    if (!in_check && quiet && g->killer_moves_1[ply] != m) {
        g->killer_moves_2[ply] = g->killer_moves_1[ply];
        g->killer_moves_1[ply] = m;
    }
    if (value >= mate_bound) g->mate_killers[ply] = m;
    // Captures that already scored above 1100 need no help from a killer slot. The exception is
    // the second capture killer, which may have arrived with a high score as the hash move and is
    // still promoted to first.
    if (is_capture(m) &&
        (ordering_score <= 1100 || m == g->capture_killers_1[ply] || m == g->capture_killers_2[ply]) &&
        g->capture_killers_1[ply] != m) {
        g->capture_killers_2[ply] = g->capture_killers_1[ply];
        g->capture_killers_1[ply] = m;
    }
}

}  // namespace vexlar
