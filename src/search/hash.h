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
void age_transposition_table(hash_table* table);
transposition_entry* probe_transposition_table(hash_table* table, u64 key);
void store_transposition_entry(hash_table* table, u64 key, i16 depth, i32 score, u8 bound, move best_move);
void prefetch_transposition_bucket(const hash_table* table, u64 key);
u64 count_empty_transposition_entries(const hash_table* table);

hash_table* create_eval_cache(u64 entries);
void destroy_eval_cache(hash_table* table);
eval_cache_entry* probe_eval_cache(hash_table* table, u64 key);
void store_eval_cache_entry(hash_table* table, u64 key, i32 score);
void age_eval_cache(hash_table* table);

inline void prefetch_eval_cache_bucket(const hash_table* table, u64 key) {
    if (table)
        __builtin_prefetch(static_cast<const eval_cache_entry*>(table->entries) + (key & (table->table_size - 1)));
}

}  // namespace vexlar
