/*
 * Implements the transposition table and the evaluation cache on one shared allocator and probe.
 * The low key bits choose the first of three consecutive entries, and the full key confirms a hit.
 * A hit is stamped with the table's generation; ageing raises that number, so a later store can
 * tell entries in recent use from old ones. Apart from the creators, the functions declared for
 * callers accept a null table and then do nothing or report nothing found. Probes return pointers
 * into the table, whose contents a later store may replace.
 */
#include "search/hash.h"

#include <bit>
#include <cstdlib>
#include <new>

#include <unistd.h>

namespace vexlar {

namespace {

// Memory that calloc grants lazily is only backed when the search touches
// it, so a request beyond the machine's memory could succeed here and fail
// much later; half of physical memory is the most a table may take.
u64 memory_budget_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // sysconf reports failure with a value that is not positive; the budget is then taken as 4
    // GiB.
    if (pages <= 0 || page_size <= 0) return static_cast<u64>(1) << 32;
    return static_cast<u64>(pages) / 2 * static_cast<u64>(page_size);
}

hash_table* create_table(u64 entries, std::size_t entry_size) {
    if (entries == 0) entries = 1;
    // A request for 1000 entries becomes 512, and the mask 511 then reaches every starting index.
    entries = std::bit_floor(entries);  // the index is a mask of the key
    // The budget is turned from bytes into entries: 8 GiB at 24 bytes each allows 357913941.
    const u64 budget = memory_budget_bytes() / entry_size;
    while (entries > 1 && entries > budget) entries /= 2;
    auto* table = new (std::nothrow) hash_table{};
    if (!table) return nullptr;
    for (u64 size = entries; size >= 1; size /= 2) {
        // Guard the byte count against overflow before asking for it.
        if (size > (static_cast<u64>(-1) / entry_size) - 3) continue;
        // The three extra entries let a bucket run past the last index without wrapping: with
        // table_size 8, a key ending in 7 uses entries 7, 8 and 9. Zeroed memory also gives each
        // entry generation 0, which marks it as unused.
        void* memory = std::calloc(size + 3, entry_size);
        if (memory) {
            table->entries = memory;
            table->table_size = size;
            return table;
        }
    }
    delete table;
    return nullptr;
}

void destroy_table(hash_table* table) {
    if (!table) return;
    // The array came from calloc and the header from new, so each must be released in its own way.
    std::free(table->entries);
    delete table;
}

template <class Entry>
Entry* bucket_of(const hash_table* table, u64 key) {
    // Buckets overlap, since they start at every index: low bits 5 cover entries 5 to 7 and low
    // bits 6 cover 6 to 8.
    return static_cast<Entry*>(table->entries) + (key & (table->table_size - 1));
}

// A probe stamps the entry it finds with the table's generation.
template <class Entry>
Entry* probe_bucket(hash_table* table, u64 key) {
    if (!table) return nullptr;
    Entry* bucket = bucket_of<Entry>(table, key);
    for (int i = 0; i < 3; ++i) {
        if (bucket[i].key == key) {
            // Refreshing the stamp protects a still useful entry from being replaced as an old
            // one.
            bucket[i].generation = table->generation;
            return &bucket[i];
        }
    }
    return nullptr;
}

}  // namespace

hash_table* create_transposition_table(u64 entries) { return create_table(entries, sizeof(transposition_entry)); }
void destroy_transposition_table(hash_table* table) { destroy_table(table); }

void age_transposition_table(hash_table* table) {
    if (table) ++table->generation;
}

transposition_entry* probe_transposition_table(hash_table* table, u64 key) {
    return probe_bucket<transposition_entry>(table, key);
}

void store_transposition_entry(hash_table* table, u64 key, i16 depth, i32 score, u8 bound, move best_move) {
    if (!table) return;
    transposition_entry* bucket = bucket_of<transposition_entry>(table, key);
    transposition_entry* chosen = nullptr;
    // The same key is looked for in all three entries first, so a position does not end up twice
    // in its bucket.
    for (int i = 0; i < 3 && !chosen; ++i)
        if (bucket[i].key == key) chosen = &bucket[i];
    // Next comes an entry from an older generation. Depths above 999 are kept from other keys here
    // and in the following pass.
    for (int i = 0; i < 3 && !chosen; ++i)
        if (bucket[i].generation < table->generation && bucket[i].depth <= 999) chosen = &bucket[i];
    // If nothing is old, the first entry of ordinary depth gives way, even when it is deeper than
    // the new result.
    for (int i = 0; i < 3 && !chosen; ++i)
        if (bucket[i].depth <= 999) chosen = &bucket[i];
    // All three entries hold other positions with depths above 999, so the new result is dropped.
    if (!chosen) return;
    chosen->key = key;
    chosen->best_move = best_move;
    chosen->score = score;
    chosen->depth = depth;
    chosen->bound = bound;
    chosen->generation = table->generation;
}

void prefetch_transposition_bucket(const hash_table* table, u64 key) {
    if (table) __builtin_prefetch(bucket_of<transposition_entry>(table, key));
}

u64 count_empty_transposition_entries(const hash_table* table) {
    if (!table) return 0;
    const auto* entries = static_cast<const transposition_entry*>(table->entries);
    u64 empty = 0;
    for (u64 i = 0; i < table->table_size; ++i) empty += entries[i].generation == 0;
    return empty;
}

hash_table* create_eval_cache(u64 entries) { return create_table(entries, sizeof(eval_cache_entry)); }
void destroy_eval_cache(hash_table* table) { destroy_table(table); }

eval_cache_entry* probe_eval_cache(hash_table* table, u64 key) { return probe_bucket<eval_cache_entry>(table, key); }

void store_eval_cache_entry(hash_table* table, u64 key, i32 score) {
    if (!table) return;
    eval_cache_entry* bucket = bucket_of<eval_cache_entry>(table, key);
    const i32 g = table->generation;
    eval_cache_entry* target;
    if (bucket[1].key == key) {
        target = &bucket[1];
    } else {
        eval_cache_entry* fallback = (bucket[1].generation < g || bucket[1].generation == 0) ? &bucket[1] : &bucket[0];
        // The last entry is taken if it matches, is old or is unused; then the middle one if it is
        // old or unused; the first is the last resort. At generation 5, stamps of 5, 4 and 5 with
        // no matching key select the middle entry.
        target = (bucket[2].key == key || bucket[2].generation < g || bucket[2].generation == 0) ? &bucket[2] : fallback;
    }
    target->key = key;
    target->score = score;
    target->generation = g;
}

void age_eval_cache(hash_table* table) {
    if (table) ++table->generation;
}

}  // namespace vexlar
