// The transposition table and the evaluation cache: flat arrays addressed by
// the low bits of the position key, a key living in a bucket of three
// consecutive entries.
#pragma once

#include "board/bitboard.h"
#include "board/move.h"

namespace vexlar {

struct transposition_entry {
    u64 key;
    move best_move;
    i32 score;
    i16 depth;
    u8 bound;
    u8 generation;
};
static_assert(sizeof(transposition_entry) == 24);

struct eval_cache_entry {
    u64 key;
    i32 score;
    i32 generation;
};

struct hash_table {
    void* entries;   // table_size + 3 entries
    u64 table_size;  // a power of two
    u8 generation;
};

inline constexpr u8 bound_exact = 1;
inline constexpr u8 bound_upper = 2;
inline constexpr u8 bound_lower = 4;

// Both creators fall back to smaller power-of-two sizes when memory for the
// requested one cannot be had, down to a single entry; table_size tells
// what was obtained. They return none only when not even that fits.
hash_table* create_transposition_table(u64 entries);
void destroy_transposition_table(hash_table* table);
hash_table* create_eval_cache(u64 entries);
void destroy_eval_cache(hash_table* table);

}  // namespace vexlar
