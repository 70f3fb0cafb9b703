#include "search/eval_tables.h"

namespace vexlar {

i32 king_safety_table[65];
i16 piece_square_table[16][2][128];
i32 rank_table[128];
i32 centre_table[128];
i32 second_rank_table[128];
i32 rank_power_table[128];
u8 diagonal_distance_table[128];
i32 centre_distance_table[128];
i32 side_square_map[2][128];

}  // namespace vexlar
