// The alpha-beta node of the search: a fail-soft principal-variation search
// with rule scores, the transposition table, extensions, a null move and
// reductions, handing its leaves to the quiescence search.
#pragma once

#include "board/game.h"

namespace vexlar {

// The score for the side to move, fail-soft; 0 without meaning when the
// search was aborted (callers test abort_search). The board, history,
// ply count and repetition counters are as on entry when it returns.
template <class S>
i32 search_alpha_beta_layout(game* g, i32 alpha, i32 beta, i32 depth, i32 ply);

i32 search_alpha_beta(game* g, i32 alpha, i32 beta, i32 depth, i32 ply);

}  // namespace vexlar
