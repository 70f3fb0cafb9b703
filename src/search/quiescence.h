// The quiescence search at the leaves of the alpha-beta search: stand pat
// or captures and promotions outside check, every evasion in check.
#pragma once

#include "board/game.h"

namespace vexlar {

// The score for the side to move, fail-soft; 0 when the search is aborted.
// depth is 0 at the hand-off from the alpha-beta search and falls by one a
// ply; ply is the distance from the root.
template <class S>
i32 search_quiescence_layout(game* g, i32 alpha, i32 beta, i32 depth, i32 ply);

i32 search_quiescence(game* g, i32 alpha, i32 beta, i32 depth, i32 ply);

}  // namespace vexlar
