// Move ordering of the search nodes and the tables it learns from: killers,
// mate killers, capture killers, threat moves, counter moves and history
// scores, all kept in the game record.
#pragma once

#include "board/game.h"

namespace vexlar {

// The ordering score from which the search no longer reduces a move.
inline constexpr i32 good_move_score = 999;

// The piece-square value of a type for a side on a square, from that side's
// point of view (black's entries are stored negated).
i32 piece_square_value(int type, int side, int square);

// Ordering scores for the node's moves at the ply.
void score_moves(game* g, const move_list& list, int ply, move hash_move, move previous_move, i32* scores);

// The indices by descending score, handed out one at a time, each index
// before every earlier one of equal score. A node cut off after a few moves
// should not pay for the order of the rest: the first few are picked by a
// scan, and the remainder is sorted once it is reached. The keys are
// distinct, so the sequence is that of a full sort.
class score_order {
public:
    score_order(const i32* scores, int count);
    // The next index; at most count calls.
    int next();

private:
    u64 keys_[move_list_capacity];
    int count_;
    int taken_ = 0;
};

// Scores for the node's moves at the ply, and the order of their indices,
// best first; among equal scores the later-generated move first.
void order_moves(game* g, const move_list& list, int ply, move hash_move, move previous_move, i32* scores,
                 i32* order);

// Sorts the indices by descending score, each index inserted before every
// earlier one of equal score.
void sort_by_score(const i32* scores, i32* order, int count);

// After the search of a legal move: history, counter move and, at a beta
// cut-off, the killers.
void record_move_result(game* g, move m, i32 value, i32 alpha, i32 beta, int ply, bool in_check,
                        move previous_move, i32 ordering_score);

}  // namespace vexlar
