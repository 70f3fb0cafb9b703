/*
 * Tests two hash tables, one for search results and one for evaluations, both with buckets of
 * three neighbouring entries that start at the index taken from the key's low bits. Each table has
 * a generation that ageing advances, and a store compares it with an entry's own stamp to choose
 * what to replace. The tests use a 16-entry table and keys that collide on purpose, then look at
 * the raw entries to see where a key landed. Ageing a new table before storing matters, because
 * blank entries carry stamp 0 and count as older only from generation 1 on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "board/game.h"
#include "search/hash.h"

using namespace vexlar;

namespace {

constexpr u64 table_entries = 16;
// With 16 entries the index is the low four bits of the key, so key_at(0), 0x100000005, falls on 5
// and its bucket is entries 5, 6 and 7. The n + 1 in the upper half keeps the keys apart.
constexpr u64 bucket_index = 5;

// Distinct keys that all fall on the same bucket_index of a 16-entry table.
constexpr u64 key_at(u64 n, u64 i = bucket_index) { return (n + 1) << 32 | i; }

// GoogleTest builds a new fixture for each test, so each one starts with a blank table at
// generation 0.
struct TranspositionTable : ::testing::Test {
    hash_table* table = create_transposition_table(table_entries);
    ~TranspositionTable() override { destroy_transposition_table(table); }

    transposition_entry* slots() { return static_cast<transposition_entry*>(table->entries); }
    void store(u64 key, i16 depth = 1, i32 score = 0) {
        store_transposition_entry(table, key, depth, score, bound_exact, 0);
    }
    // Which entry of the bucket holds the key, -1 when none does.
    int slot_of(u64 key) {
        for (int k = 0; k < 3; ++k)
            if (slots()[bucket_index + k].key == key) return k;
        return -1;
    }
};

}  // namespace

TEST_F(TranspositionTable, FreshTableStoresInFirstEntryAndIsAllEmpty) {
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->table_size, table_entries);
    EXPECT_EQ(table->generation, 0);
    EXPECT_EQ(count_empty_transposition_entries(table), table_entries);
    store(key_at(0));
    EXPECT_EQ(slot_of(key_at(0)), 0);
    // Emptiness is judged by the stamp, not the key: the store made at generation 0 still counts
    // as empty, the one after this call does not, which leaves 16 - 1 = 15.
    age_transposition_table(table);
    store(key_at(0, 9));
    EXPECT_EQ(slots()[9].key, key_at(0, 9));
    EXPECT_EQ(count_empty_transposition_entries(table), table_entries - 1);  // the first store kept generation 0
}

TEST_F(TranspositionTable, BucketHoldsThreeKeysAndProbesFindEachOfThem) {
    // From generation 1 the blank entries are older than the table, so each of the three keys
    // finds a free one to take.
    age_transposition_table(table);
    for (u64 n = 0; n < 3; ++n) store(key_at(n), static_cast<i16>(n + 1), static_cast<i32>(100 * n));
    for (u64 n = 0; n < 3; ++n) {
        const transposition_entry* e = probe_transposition_table(table, key_at(n));
        ASSERT_NE(e, nullptr) << n;
        EXPECT_EQ(e->score, static_cast<i32>(100 * n));
        EXPECT_EQ(slot_of(key_at(n)), static_cast<int>(n));
    }
    EXPECT_EQ(probe_transposition_table(table, key_at(3)), nullptr);
    // A key of the neighbouring bucket_index shares entries 6 and 7 but not 5.
    EXPECT_EQ(probe_transposition_table(table, key_at(0, bucket_index + 1)), nullptr);

    // All three current: the fourth key replaces the first entry.
    store(key_at(3));
    EXPECT_EQ(slot_of(key_at(3)), 0);
    EXPECT_EQ(probe_transposition_table(table, key_at(0)), nullptr);
}

TEST_F(TranspositionTable, StoringAKnownKeyOverwritesItsOwnEntryWhateverItsDepth) {
    age_transposition_table(table);
    store(key_at(0));
    store(key_at(1), 900, 11);
    store(key_at(1), 2, 22);
    // The known key is looked for before a victim is chosen. Depth 2 replaces depth 900 in place,
    // and the third entry stays blank, so the key is not held twice.
    EXPECT_EQ(slot_of(key_at(1)), 1);
    EXPECT_EQ(slots()[bucket_index].key, key_at(0));
    EXPECT_EQ(slots()[bucket_index + 2].key, 0u);
    const transposition_entry* e = probe_transposition_table(table, key_at(1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 2);
    EXPECT_EQ(e->score, 22);
}

TEST_F(TranspositionTable, OlderEntriesGoFirstAndProbesKeepEntriesCurrent) {
    age_transposition_table(table);
    for (u64 n = 0; n < 3; ++n) store(key_at(n));
    age_transposition_table(table);
    ASSERT_NE(probe_transposition_table(table, key_at(0)), nullptr);  // restamped
    EXPECT_EQ(slots()[bucket_index].generation, table->generation);
    // Entry 0 was restamped to generation 2 by the probe, while entries 1 and 2 still carry 1. The
    // first older one is entry 1, so key 1 is lost.
    store(key_at(3));
    EXPECT_EQ(slot_of(key_at(3)), 1);
    EXPECT_NE(probe_transposition_table(table, key_at(0)), nullptr);
    EXPECT_NE(probe_transposition_table(table, key_at(2)), nullptr);
}

TEST_F(TranspositionTable, DeepEntriesAreKeptAndAFullyDeepBucketDropsTheStore) {
    age_transposition_table(table);
    store(key_at(0), 1000);
    store(key_at(1), 1000);
    age_transposition_table(table);
    // Entry i is older but deeper than 999: the first shallow one is taken.
    store(key_at(2), 3);
    EXPECT_EQ(slot_of(key_at(2)), 2);
    store(key_at(2), 1000);  // same key: overwritten in place
    // All three entries now have depth 1000, so none may be replaced and the new result is dropped
    // without notice. A caller can't count on finding what it has just stored.
    store(key_at(3), 5);
    EXPECT_EQ(slot_of(key_at(3)), -1);
    EXPECT_EQ(probe_transposition_table(table, key_at(3)), nullptr);
}

TEST_F(TranspositionTable, AfterTheGenerationWrapsNothingCountsAsOlder) {
    for (int n = 0; n < 255; ++n) age_transposition_table(table);
    ASSERT_EQ(table->generation, 255);
    for (u64 n = 0; n < 3; ++n) store(key_at(n));
    // One step past 255 wraps to 0. No stamp is below 0, so the next store falls back to the first
    // entry that is not deep.
    age_transposition_table(table);
    ASSERT_EQ(table->generation, 0);
    store(key_at(3));
    EXPECT_EQ(slot_of(key_at(3)), 0);
    // Still not older one generation later: 255 is above 1.
    age_transposition_table(table);
    store(key_at(4));
    EXPECT_EQ(slot_of(key_at(4)), 0);
}

// Probes return null and the count is 0. For the calls without a result, reaching the end of the
// test is the check.
TEST(HashTables, OperationsWithoutATableDoNothing) {
    EXPECT_EQ(probe_transposition_table(nullptr, 1), nullptr);
    EXPECT_EQ(probe_eval_cache(nullptr, 1), nullptr);
    EXPECT_EQ(count_empty_transposition_entries(nullptr), 0u);
    store_transposition_entry(nullptr, 1, 1, 1, bound_exact, 0);
    store_eval_cache_entry(nullptr, 1, 1);
    age_transposition_table(nullptr);
    age_eval_cache(nullptr);
    prefetch_transposition_bucket(nullptr, 1);
    prefetch_eval_cache_bucket(nullptr, 1);
    destroy_transposition_table(nullptr);
    destroy_eval_cache(nullptr);
}

TEST(HashTables, LastIndexUsesTheSpareEntries) {
    hash_table* table = create_transposition_table(table_entries);
    age_transposition_table(table);
    // The bucket of index 15 is entries 15, 16 and 17, so the memory must hold two entries more
    // than table_size. Buckets do not wrap round to entry 0.
    const u64 last = table_entries - 1;
    for (u64 n = 0; n < 3; ++n) store_transposition_entry(table, key_at(n, last), 1, 0, bound_lower, 0);
    for (u64 n = 0; n < 3; ++n) EXPECT_NE(probe_transposition_table(table, key_at(n, last)), nullptr);
    destroy_transposition_table(table);
}

TEST(EvalCache, EachKeyLivesInTheThirdEntryOfItsBucket) {
    // The cache is left at generation 0 here, so no entry counts as older and a new key goes to
    // the last entry of its bucket, 5 + 2 = 7. The transposition table falls back to the first one
    // instead.
    hash_table* cache = create_eval_cache(table_entries);
    auto* slots = static_cast<eval_cache_entry*>(cache->entries);
    store_eval_cache_entry(cache, key_at(0), 17);
    EXPECT_EQ(slots[bucket_index + 2].key, key_at(0));
    const eval_cache_entry* e = probe_eval_cache(cache, key_at(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 17);

    // Same bucket_index: the second key evicts the first from slot i+2.
    store_eval_cache_entry(cache, key_at(1), -4);
    EXPECT_EQ(probe_eval_cache(cache, key_at(0)), nullptr);
    ASSERT_NE(probe_eval_cache(cache, key_at(1)), nullptr);
    EXPECT_EQ(probe_eval_cache(cache, key_at(1))->score, -4);

    // A key of bucket_index i-1 lands in entry i+1 and is then found from bucket_index i-1 only.
    store_eval_cache_entry(cache, key_at(2, bucket_index - 1), 9);
    // Index 4 leads to entry 4 + 2 = 6. That entry also belongs to bucket 5, but probes compare
    // the whole key, so the key in entry 7 is still found.
    EXPECT_EQ(slots[bucket_index + 1].key, key_at(2, bucket_index - 1));
    EXPECT_NE(probe_eval_cache(cache, key_at(1)), nullptr);
    destroy_eval_cache(cache);
}

TEST(EvalCache, AgedCacheFillsThirdThenSecondThenFirstEntry) {
    hash_table* cache = create_eval_cache(table_entries);
    auto* slots = static_cast<eval_cache_entry*>(cache->entries);
    // At generation 1 the blank entries count as older, so three colliding keys fit side by side.
    // The search for a victim runs backwards, through entries 7, 6 and 5.
    age_eval_cache(cache);
    store_eval_cache_entry(cache, key_at(0), 1);
    store_eval_cache_entry(cache, key_at(1), 2);
    store_eval_cache_entry(cache, key_at(2), 3);
    EXPECT_EQ(slots[bucket_index + 2].key, key_at(0));
    EXPECT_EQ(slots[bucket_index + 1].key, key_at(1));
    EXPECT_EQ(slots[bucket_index].key, key_at(2));
    store_eval_cache_entry(cache, key_at(1), 20);  // found in entry i+1: rewritten there
    EXPECT_EQ(slots[bucket_index + 1].score, 20);
    EXPECT_EQ(slots[bucket_index + 2].key, key_at(0));
    for (u64 n = 0; n < 3; ++n) EXPECT_NE(probe_eval_cache(cache, key_at(n)), nullptr);
    destroy_eval_cache(cache);
}

TEST(HashTables, SizesAreRoundedDownToPowersOfTwo) {
    game* g = create_game();
    const struct {
        u64 requested, entries;
    } cases[] = {{3000000, 2097152}, {0, 1}, {1, 1}, {1024, 1024}, {1025, 1024}};
    for (const auto& c : cases) {
        resize_transposition_table(g, c.requested);
        EXPECT_EQ(g->tt_entries, c.entries) << c.requested;
        ASSERT_NE(g->transposition_table, nullptr);
        EXPECT_EQ(g->transposition_table->table_size, c.entries);
    }
    // A one-entry table still holds a whole bucket in its spare entries.
    age_transposition_table(g->transposition_table);
    // With one entry every key has index 0, and the bucket is entry 0 plus the two spare ones.
    for (u64 n = 0; n < 3; ++n) store_transposition_entry(g->transposition_table, key_at(n), 1, 7, bound_exact, 0);
    for (u64 n = 0; n < 3; ++n) EXPECT_NE(probe_transposition_table(g->transposition_table, key_at(n)), nullptr);
    // Creating a table directly rounds down as well: 100 becomes 64.
    hash_table* odd = create_transposition_table(100);
    EXPECT_EQ(odd->table_size, 64u);
    destroy_transposition_table(odd);
    resize_transposition_table(nullptr, 5);
    destroy_game(g);
}

namespace {

// A working table of a power-of-two size not above the request.
void expect_usable(const hash_table* table, u64 at_most) {
    ASSERT_NE(table, nullptr);
    EXPECT_GE(table->table_size, 1u);
    EXPECT_LE(table->table_size, at_most);
    // A power of two shares no bit with the number below it; this is what lets the index be cut
    // from the key's low bits.
    EXPECT_EQ(table->table_size & (table->table_size - 1), 0u);
    auto* t = const_cast<hash_table*>(table);
    // Keys ~0 and table_size - 1 both fall on the last bucket, so the far end of the memory is
    // really touched. Each key is probed right after its store, before another one can replace it.
    const u64 keys[] = {~0ULL, 0x123456789ULL, table->table_size - 1};
    for (u64 key : keys) {
        store_transposition_entry(t, key, 3, 42, bound_exact, 0);
        const transposition_entry* e = probe_transposition_table(t, key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->score, 42);
    }
}

}  // namespace

TEST(HashTables, HugeRequestsGiveAWorkingSmallerTable) {
    game* g = create_game();
    // No machine can meet this request, so the size must come down until an allocation works.
    resize_transposition_table(g, ~0ULL);
    expect_usable(g->transposition_table, ~0ULL);
    EXPECT_LT(g->transposition_table->table_size, 1ULL << 40);  // not more than the machine has
    start_new_game(g);  // asks for the same size again
    expect_usable(g->transposition_table, g->tt_entries);
    ASSERT_NE(g->eval_cache, nullptr);
    EXPECT_EQ(g->eval_cache->table_size, eval_cache_entries);
    destroy_game(g);
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Under an address-space limit the first sizes tried cannot be had; the
// table must come out smaller and work.
[[noreturn]] void allocate_under_address_limit() {
    // The first number in statm is the size of the process in pages. Adding 256 MiB to it leaves
    // the child room to run but not for the table it asks for.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t headroom = 256ULL << 20;
    const rlimit limit{static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom,
                       RLIM_INFINITY};
    // Code 2 tells a limit that could not be set from failed checks, which give 1.
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(2);
    // 2^30 entries need at least 1 GiB even at one byte each, far above the headroom.
    hash_table* table = create_transposition_table(1ULL << 30);
    expect_usable(table, headroom / sizeof(transposition_entry));
    // Failed checks in the child do not reach the parent by themselves, so they are passed on as
    // the exit code.
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

// In a child process, so that the limit does not reach the other tests.
TEST(HashTablesDeathTest, FailedAllocationFallsBackToASmallerTable) {
    // In this style the child runs the test program afresh instead of only forking, so memory
    // taken by earlier tests does not count towards its size.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(allocate_under_address_limit(), ::testing::ExitedWithCode(0), "");
}
#endif
