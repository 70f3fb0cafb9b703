#include "search/hash.h"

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
    if (pages <= 0 || page_size <= 0) return static_cast<u64>(1) << 32;
    return static_cast<u64>(pages) / 2 * static_cast<u64>(page_size);
}

hash_table* create_table(u64 entries, std::size_t entry_size) {
    if (entries == 0) entries = 1;
    const u64 budget = memory_budget_bytes() / entry_size;
    while (entries > 1 && entries > budget) entries /= 2;
    auto* table = new (std::nothrow) hash_table{};
    if (!table) return nullptr;
    for (u64 size = entries; size >= 1; size /= 2) {
        // Guard the byte count against overflow before asking for it.
        if (size > (static_cast<u64>(-1) / entry_size) - 3) continue;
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
    std::free(table->entries);
    delete table;
}

}  // namespace

hash_table* create_transposition_table(u64 entries) { return create_table(entries, sizeof(transposition_entry)); }
void destroy_transposition_table(hash_table* table) { destroy_table(table); }
hash_table* create_eval_cache(u64 entries) { return create_table(entries, sizeof(eval_cache_entry)); }
void destroy_eval_cache(hash_table* table) { destroy_table(table); }

}  // namespace vexlar
