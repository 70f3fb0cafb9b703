#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/zobrist.h"
#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

// Reference outputs of the original 1998 MT19937 with its multiplier seeding
// (state word i = 69069 * word i-1), computed by an independent program.
// Output numbers count from 1.
struct reference_output {
    u32 seed;
    int number;
    u32 value;
};
const reference_output reference_outputs[] = {
    {4357, 1, 3510405877u},       {4357, 2, 4290933890u},       {4357, 3, 2191955339u},
    {4357, 4, 564929546u},        {4357, 5, 152112058u},        {4357, 624, 730882493u},
    {4357, 625, 2222118351u},     {4357, 626, 4107301035u},     {337825365, 1, 3038205173u},
    {337825365, 2, 3876698131u},  {337825365, 3, 1885285587u},  {337825365, 4, 442743397u},
    {337825365, 5, 3073850146u},  {337825365, 624, 81313928u},  {337825365, 625, 2409254469u},
    {0xFFFFFFFFu, 1, 1779771923u}, {0xFFFFFFFFu, 2, 1897690223u}, {0xFFFFFFFFu, 3, 161532986u},
};

TEST(Random, MatchesTheReferenceOutputs) {
    for (const reference_output& r : reference_outputs) {
        seed_random(r.seed);
        u32 value = 0;
        for (int i = 0; i < r.number; ++i) value = next_random_u32();
        EXPECT_EQ(value, r.value) << "seed " << r.seed << " output " << r.number;
    }
}

TEST(Random, RegeneratesEvery624Outputs) {
    seed_random(4357);
    EXPECT_EQ(random_index, 624);
    next_random_u32();
    EXPECT_EQ(random_index, 1);
    for (int i = 1; i < 624; ++i) next_random_u32();
    EXPECT_EQ(random_index, 624);
    EXPECT_EQ(next_random_u32(), 2222118351u);
    EXPECT_EQ(random_index, 1);
}

TEST(Random, NeverSeededStartsLikeSeed4357) {
    // The unseeded marker is the only state in which the generator seeds itself.
    random_index = 625;
    EXPECT_EQ(next_random_u32(), 3510405877u);
    EXPECT_EQ(next_random_u32(), 4290933890u);
}

TEST(Random, WideValueTakesTheFirstOutputAsHighHalf) {
    seed_random(4357);
    EXPECT_EQ(next_random_u64(), u64{3510405877u} << 32 | 4290933890u);
    seed_random(4357);
    const float f = next_random_float();
    EXPECT_FLOAT_EQ(f, 3510405877.0f / 4294967296.0f);
    EXPECT_LT(f, 1.0f);
}

TEST(Random, FloatStaysBelowOne) {
    // State words that temper to the largest outputs, which round to 2^32 as floats.
    const u32 tempers_to_max = 0x12dd9bb3u, tempers_to_2_32_less_128 = 0x87e16ad2u;
    random_state[0] = tempers_to_max;
    random_index = 0;
    EXPECT_EQ(next_random_u32(), 0xFFFFFFFFu);
    for (u32 word : {tempers_to_max, tempers_to_2_32_less_128}) {
        random_state[0] = word;
        random_index = 0;
        const float f = next_random_float();
        EXPECT_LT(f, 1.0f);
        EXPECT_GT(f, 0.9999f);
    }
}

TEST(Zobrist, KeysFollowTheOrderOfDraws) {
    init_zobrist_keys();
    // Key i of the type-colour-square order is the pair of outputs 2i+1, 2i+2.
    EXPECT_EQ(zobrist_keys[0][0][0], 0xb51754f5e711b813ULL);
    EXPECT_EQ(zobrist_keys[0][0][1], 0x705f2cd31a63ba65ULL);
    EXPECT_EQ(zobrist_keys[0][1][0], 0x01ff2ae788c4aa4aULL);
    EXPECT_EQ(zobrist_keys[5][0][28], 0xf32b5e5418537c56ULL);
    EXPECT_EQ(zobrist_keys[7][1][100], 0xe65685565cecafdfULL);
    EXPECT_EQ(zobrist_keys[15][1][127], 0x084b7f3ffad8adf1ULL);
    // 144 unused values lie between the last square key and the side key.
    EXPECT_EQ(side_key, 0x3e61c7e8d59e60a6ULL);
    // 8,482 outputs have been drawn: the next one is output 8,483.
    EXPECT_EQ(next_random_u32(), 303000845u);
}

TEST(Zobrist, KeyIgnoresHoldingsCastlingAndEnPassant) {
    game* g = make_chess_pieces();
    parse_fen(g, "4k3/8/8/3pP3/8/8/8/R3K2R w - - 0 1");
    const u64 plain = g->board.position_key;
    parse_fen(g, "4k3/8/8/3pP3/8/8/8/R3K2R[NN] w KQ d6 0 1");
    EXPECT_EQ(g->board.position_key, plain);
    u64 expected = 0;
    for (int s = 0; s < 64; ++s) {
        for (int c = 0; c < 2; ++c)
            if (has_bit(g->board.side_set[c].small, s)) expected ^= zobrist_keys[g->board.square_piece[s]][c][s];
    }
    EXPECT_EQ(plain, expected);
    parse_fen(g, "4k3/8/8/3pP3/8/8/8/R3K2R b - - 0 1");
    EXPECT_EQ(g->board.position_key, plain ^ side_key);
    destroy_game(g);
}
