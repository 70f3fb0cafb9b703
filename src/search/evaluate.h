// Static evaluation: the stand-pat score of the quiescence search and the
// score the "eval" command prints.
#pragma once

#include "board/game.h"

namespace vexlar {

// The score of the position for the given side (0 white, 1 black), with a
// small bonus for that side to move. alpha and beta are the caller's window
// from the same side's view; a position whose material alone lies far
// outside it is answered from material. Changes nothing in the game record
// except its evaluation cache.
i16 evaluate_position(game* g, int side, i32 alpha, i32 beta);

// The terms of the evaluation from white's view, for inspecting what a
// score is made of. The cache is neither read nor written and there is no
// lazy exit; terms that an early answer leaves out stay 0.
struct evaluation_terms {
    i32 material;  // after the bishop-pair bonus and the rook-pawn rule
    i32 pawn_structure;
    i32 lines;
    i32 development;  // unmoved pieces and castling
    i32 mobility;
    i32 king_safety;
    i32 king_centre;
    i32 hanging;
    i16 score;  // evaluate_position for white, without the cache
};
evaluation_terms evaluate_position_terms(game* g);

}  // namespace vexlar
