// The process-wide random generator (MT19937) and the Zobrist keys drawn
// from it once at start-up.
#pragma once

#include "board/bitboard.h"

namespace vexlar {

extern u32 random_state[624];
extern i32 random_index;  // 625: never seeded

extern u64 zobrist_keys[16][2][128];
extern u64 side_key;

void seed_random(u32 seed);
u32 next_random_u32();
u64 next_random_u64();
float next_random_float();
void init_zobrist_keys();

}  // namespace vexlar
