/*
 * Checks the packed descriptors that the movement parsers return for slide, hop, step and leap
 * texts, and the leaper tables, stepper patterns and castling masks that go with them. A step or
 * leap text takes slots in registries shared by the whole program, and the slot number becomes
 * part of the returned descriptor. An expected value therefore depends on the calls made earlier
 * in the same test, and reordering them changes the numbers. The later tests turn to castling
 * masks, on ordinary, ten-file and shuffled arrays, and to clones of leaper tables cut down to a
 * zone of squares.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/castling.h"
#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// GoogleTest builds a new fixture object for each test. The numbers expected below hold only when
// the registries start empty: the first leap of a test must get table 0 and the first step pattern
// index 1.
class Movement : public ::testing::Test, protected empty_registries {};

// The squares come out in ascending order, rank by rank from a1, so the expected strings must be
// written that way: "c2 b3", not "b3 c2". Side 0 is white and side 1 black, which matters only for
// tables made by "aleap".
std::string targets_64(int table, const char* from, int side = 0) {
    return names(leaper_tables_64[side][table][sq(from)]);
}

}  // namespace

// Slides fill the lowest four bits and hops the next four, with H, V and the two diagonals in the
// same order. "slide (H) hop (V)" is 0x1 for the slide plus 0x2 shifted left by four, 0x21. A text
// without a usable movement gives 0.
TEST_F(Movement, SlideHopAndDispatchValues) {
    struct row {
        const char* text;
        movement_descriptor expected;
    };
    const row rows[] = {
        {"slide (H,V)", 0x3},      {"hop (H,V)", 0x30},          {"none", 0},
        {"   slide (D,A)", 0xC},   {"slide (H,V,D,A)", 0xF},     {"slide (A,D,V,H)", 0xF},
        {"slide (H) hop (V)", 0x21}, {"hop (H) slide (V)", 0x12}, {"", 0},
        {"   ", 0},                {"fly (H,V)", 0},             {"stepN", 0},
        {"step", 0},
    };
    for (const row& r : rows) EXPECT_EQ(parse_movement(r.text), r.expected) << '"' << r.text << '"';
    EXPECT_EQ(parse_movement(nullptr), 0u);
    EXPECT_EQ(parse_slide_hop(nullptr), 0u);
}

TEST_F(Movement, StepPatterns) {
    struct row {
        const char* text;
        stepper_pattern pattern;
    };
    // The patterns are octal because a direction takes three bits, clockwise from N in the lowest
    // digit to NW in the highest. The number before a direction is stored as it stands: 3SE is 03
    // shifted by 9. Parts are joined by OR, so "N,N" stays 01 and "1N,2N" becomes 03. In "8N" the
    // 8 runs over into the NE digit.
    const row rows[] = {
        {"step N", 01},          {"step 2N", 02},          {"step NE, NW", 0x200008}, {"step 2NE,2NW", 0x400010},
        {"step W,E", 0x40040},   {"step 8N", 010},         {"step S", 01 << 12},      {"step 3SE, 2SW", 03 << 9 | 02 << 15},
        {"step N,N", 01},        {"step 1N,2N", 03},       {"step X", 01},            {"  step E", 01 << 6},
        {"step N,NE,E,SE,S,SW,W,NW", 011111111},
    };
    // The registry is not reset between rows, and the thirteen rows use thirteen of its fifteen
    // places. More than two further rows would need a reset.
    for (const row& r : rows) {
        const movement_descriptor d = parse_movement(r.text);
        // Index 0 means that no pattern was registered, so the look-up below would prove nothing.
        // The test stops here instead.
        ASSERT_NE(stepper_index(d), 0) << r.text;
        EXPECT_EQ(d & ~stepper_index_mask, 0u) << r.text;
        EXPECT_EQ(stepper_patterns[stepper_index(d)], r.pattern) << r.text;
    }
}

TEST_F(Movement, StepRegistryHoldsFifteenPatterns) {
    // Equal patterns are not shared: the same text takes a new index on each call. The index sits
    // in bits 8 to 11, where 0 stands for no step, which leaves 1 to 15.
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(parse_step("step N"), static_cast<movement_descriptor>(i) << 8);
    EXPECT_EQ(parse_step("step N"), 0u);
    EXPECT_EQ(next_stepper_index, 16);
    // The reset makes index 1 available again, so a full registry does not carry over into the
    // next set-up.
    reset_movement_tables();
    EXPECT_EQ(parse_step("step S"), 1u << 8);
}

TEST_F(Movement, SingleVectorsAreSharedByBothOrders) {
    EXPECT_EQ(parse_leap("leap (2,1)"), 0x10000000u);
    // The key holds the two distances without their order, the smaller in the high digit. That is
    // why (1,2) finds the table of (2,1) and the count stays at 1.
    EXPECT_EQ(leaper_vectors[0], 0x12);
    EXPECT_EQ(parse_leap("leap (1,2)"), 0x10000000u);
    EXPECT_EQ(leaper_count, 1);
    EXPECT_EQ(targets_64(0, "a1"), "c2 b3");
    EXPECT_EQ(targets_64(0, "e4"), "d2 f2 c3 g3 c5 g5 d6 f6");
    // Bits 16 to 19 hold the number of the leaper table, and 0x10000000 says that there is one.
    // (3,0) is a new vector, so it gets table 1.
    EXPECT_EQ(parse_movement("leap (3,0)"), 0x10010000u);
    EXPECT_EQ(targets_64(1, "a1"), "d1 a4");
}

TEST_F(Movement, SeveralVectorsMakeOneUnsharedTable) {
    EXPECT_EQ(parse_leap("leap (0,1)|(1,1)"), 0x10000000u);
    // 255 marks a table that belongs to no single vector, so a later look-up by vector cannot
    // match it.
    EXPECT_EQ(leaper_vectors[0], 255);
    EXPECT_EQ(targets_64(0, "e4"), "d3 e3 f3 d4 f4 d5 e5 f5");
    EXPECT_EQ(targets_64(0, "h8"), "g7 h7 g8");
    // Neither vector of the union is reused by a single-vector leap.
    EXPECT_EQ(parse_leap("leap (1,1)"), 0x10010000u);
    EXPECT_EQ(parse_leap("leap (1,0)|leap (2,0)"), 0x10020000u);
    EXPECT_EQ(targets_64(2, "a1"), "b1 c1 a2 a3");
}

TEST_F(Movement, TwoLegLeapsReuseRegisteredVectors) {
    // Read 0x72100000 digit by digit: 7 joins the flags for a leaper, a second leg and a mask,
    // then come mask table 2, second-leg table 1 and first-leg table 0. The legs are registered
    // before the mask.
    EXPECT_EQ(parse_leap("leap ((0,1)+(1,1))&(2,1)"), 0x72100000u);
    EXPECT_EQ(leaper_count, 3);
    EXPECT_EQ(targets_64(0, "e4"), "e3 d4 f4 e5");
    EXPECT_EQ(targets_64(1, "e4"), "d3 f3 d5 f5");
    EXPECT_EQ(targets_64(2, "a1"), "c2 b3");
    // Both legs are the vector (1,1), already in table 1, so only the mask (2,2) needs a new
    // table, number 3.
    EXPECT_EQ(parse_leap("leap ((1,1)+(1,1))&(2,2)"), 0x73110000u);
    EXPECT_EQ(leaper_count, 4);
    EXPECT_EQ(targets_64(3, "e4"), "c2 g2 c6 g6");
    // A multi-vector first leg stops at the second leg.
    EXPECT_EQ(parse_leap("leap (2,0)|(0,2)+(1,1)"), 0x30140000u);
}

// Coordinates are read as numbers: blanks before them and signs are allowed.
TEST_F(Movement, CoordinatesMayHaveBlanksAndSigns) {
    const char* knights[] = {"leap (2,1)", "leap (-2,1)", "leap (2,-1)", "leap ( 2, 1)", "leap  (2,1)", "leap (+1,2)"};
    for (const char* text : knights) {
        // Without the reset the later spellings would find the table of the first one by its
        // vector, and their own target squares would never be computed.
        reset_movement_tables();
        EXPECT_EQ(parse_movement(text), 0x10000000u) << text;
        EXPECT_EQ(targets_64(0, "a1"), "c2 b3") << text;
    }
    reset_movement_tables();
    EXPECT_EQ(parse_leap("leap (0,1)+(-1,1)&( 2,-1)"), 0x72100000u);
    EXPECT_EQ(targets_64(1, "e4"), "d3 f3 d5 f5");
    reset_movement_tables();
    parse_leap("aleap ( 0, 1)|( -1, 0)");
    // For black only the y part changes sign. From e4, (0,1) leads white to e5 and black to e3,
    // while (-1,0) leads both to d4.
    EXPECT_EQ(targets_64(0, "e4", 0), "d4 e5");
    EXPECT_EQ(targets_64(0, "e4", 1), "e3 d4");
}

TEST_F(Movement, SideDependentLeapsMirrorForBlack) {
    const movement_descriptor silver = parse_leap("aleap (0,1)|(1,1)|(1,-1)|(-1,-1)|(-1,1)");
    EXPECT_EQ(silver, side_dependent | has_leaper);
    EXPECT_EQ(targets_64(0, "d4", 0), "c3 e3 c5 d5 e5");
    // The vector (0,1) becomes d3 for black. The four diagonal steps only change places among
    // themselves, so d5 against d3 is the whole difference between the sides.
    EXPECT_EQ(targets_64(0, "d4", 1), "c3 d3 e3 c5 e5");
    const movement_descriptor pawn = parse_leap("aleap (0,1)|(-1,0)|(1,0)");
    EXPECT_EQ(pawn, side_dependent | has_leaper | 1u << 16);
    EXPECT_EQ(targets_64(1, "e5", 0), "d5 f5 e6");
    EXPECT_EQ(targets_64(1, "e5", 1), "e4 d5 f5");
    // A negative y from the first rank leaves white nothing and gives black the second rank.
    parse_leap("aleap (1,-1)");
    EXPECT_EQ(targets_64(2, "a1", 0), "");
    EXPECT_EQ(targets_64(2, "a1", 1), "b2");
}

TEST_F(Movement, OneSidedTableIsNotReusedBySymmetricLeap) {
    parse_leap("aleap (0,1)");
    // The table of "aleap (0,1)" holds one target per side, while the symmetric leap needs four.
    // Sharing it would lose three of them, so a second table is expected.
    EXPECT_EQ(parse_leap("leap (0,1)"), 0x10010000u);
    EXPECT_EQ(targets_64(1, "e4"), "e3 d4 f4 e5");
}

TEST_F(Movement, SideDependentSecondLegGetsItsOwnOneSidedTable) {
    EXPECT_EQ(parse_leap("aleap (0,1)+(1,1)"), 0xB0100000u);
    EXPECT_EQ(leaper_count, 2);
    EXPECT_EQ(targets_64(0, "e4"), "e5");
    // The second leg is one-sided too: f5 alone, not the four diagonal neighbours that a plain
    // (1,1) would give.
    EXPECT_EQ(targets_64(1, "e4"), "f5");
    // A registered vector of eight reflections is reused as it is.
    parse_leap("leap (2,2)");
    // The mask takes over table 2 from the "leap (2,2)" above, and the first leg (1,0) gets table
    // 3. The count therefore grows by one only.
    EXPECT_EQ(parse_leap("aleap (1,0)&(2,2)"), side_dependent | has_leaper | has_mask | 2u << 24 | 3u << 16);
    EXPECT_EQ(leaper_count, 4);
}

TEST_F(Movement, NewLegTablesStartEmptyInEverySetUp) {
    // Fill slots 0-2 of both sides with targets that a later set-up must not see.
    parse_leap("aleap (2,1)|(3,3)");
    parse_leap("aleap (1,2)|(0,3)");
    parse_leap("leap (3,1)|(1,3)");
    reset_movement_tables();
    EXPECT_EQ(parse_leap("leap ((0,1)+(1,1))&(2,1)"), 0x72100000u);
    EXPECT_EQ(targets_64(1, "e4"), "d3 f3 d5 f5");
    EXPECT_EQ(targets_64(2, "e4"), "d2 f2 c3 g3 c5 g5 d6 f6");
    reset_movement_tables();
    parse_leap("aleap (0,1)+(1,0)");
    EXPECT_EQ(targets_64(0, "e4", 1), "e3");
    EXPECT_EQ(targets_64(1, "e4", 0), "f4");
    // The second leg (1,0) has no y part to mirror, so both sides reach f4.
    EXPECT_EQ(targets_64(1, "e4", 1), "f4");
}

TEST_F(Movement, SeventeenthLeaperTableIsRefused) {
    // A union of vectors is never shared, so repeating one text uses up a table per call and fills
    // all sixteen.
    for (int i = 0; i < 16; ++i) ASSERT_EQ(parse_leap("leap (1,1)|(1,2)"), has_leaper | static_cast<u32>(i) << 16);
    // Refusal is ~0u, not 0. That value has every flag bit set, so a caller must compare with it
    // before reading any field.
    EXPECT_EQ(parse_leap("leap (3,3)"), ~0u);
    EXPECT_EQ(parse_leap("aleap (0,1)"), ~0u);
    EXPECT_EQ(leaper_count, 16);
    reset_movement_tables();
    for (int i = 0; i < 15; ++i) parse_leap("leap (1,1)|(1,2)");
    // The first leg fits in the last table, the second leg does not.
    EXPECT_EQ(parse_leap("leap (0,1)+(4,4)"), ~0u);
    // The first leg keeps the table it took although the whole text is refused. A failed parse can
    // thus still use up space.
    EXPECT_EQ(leaper_count, 16);
}

// Texts from a user file must never crash a compiler or write outside the
// 16 leaper tables and 15 stepper patterns.
TEST_F(Movement, MalformedTextIsHarmless) {
    std::string many_bars = "leap (1,1)";
    for (int i = 0; i < 300; ++i) many_bars += "|(1,2)";
    std::string many_legs = "aleap (0,1)";
    for (int i = 0; i < 40; ++i) many_legs += "+(" + std::to_string(i % 7) + "," + std::to_string(i % 5 + 1) + ")";
    std::string long_step = "step ";
    for (int i = 0; i < 500; ++i) long_step += "9NE,";
    const std::string texts[] = {
        "leap", "leap ", "leap (", "leap (2", "leap (2,", "leap (,)", "leap ((((", "leap )(", "leap (1,1)|",
        "leap |||||", "leap (1,1)+", "leap (1,1)+(", "leap (1,1)+(3", "leap (1,1)&(2", "leap (1,1)&(2,2)&",
        "leap (99999999999999999999,1)", "leap (15,15)", "leap (1,1)|(99999999999,99999999999)", "leap (3", "leap 1|2",
        "aleap", "aleap (", "aleap (1", "aleap (1,", "aleap (-1,-99999999999)", "aleap (1,1)|", "aleap )))(((,,,",
        "aleap (0,1)+", "aleap (0,1)&(", "aleap+(1,1)", "step", "step ", "step 9", "step 99999NE", "step ,,,,",
        "step 9N,9NE,9E,9SE,9S,9SW,9W,9NW", "slide", "hop (X,Y)", "slide ((((((((", "none of these", many_bars,
        many_legs, long_step};
    // Tables are reset only after a whole round, so later texts meet registries that earlier ones
    // have already filled in part or in full.
    for (int round = 0; round < 3; ++round) {
        for (const std::string& t : texts) {
            parse_movement(t.c_str());
            ASSERT_LE(leaper_count, 16) << t;
            ASSERT_LE(next_stepper_index, 16) << t;
        }
        reset_movement_tables();
    }
    EXPECT_EQ(parse_leap(nullptr), ~0u);
    EXPECT_EQ(parse_step(nullptr), 0u);
    // Digits beyond the board add no target.
    reset_movement_tables();
    // The leap is accepted and takes table 0, but no square of the board has a target fifteen
    // files and ranks away, so the table stays empty.
    EXPECT_EQ(parse_leap("leap (15,15)"), has_leaper);
    for (int s = 0; s < 64; ++s) EXPECT_EQ(leaper_tables_64[0][0][s], 0u);
}

TEST_F(Movement, LargeTablesFollowTheDeclaredBoard) {
    use_board(10, 8);
    ASSERT_TRUE(large_tables_ready);
    parse_leap("leap (2,1)");
    // From the corner j8 only two knight moves stay on a board of ten files and eight ranks. A
    // table laid out for another width would name other squares.
    EXPECT_EQ(names(leaper_tables_128[0][0][sq("j8")]), "i6 h7");
    EXPECT_EQ(names(leaper_tables_128[0][0][sq("a1")]), "c2 b3");
    // The loop covers all 128 entries, also those past the 80 squares of this board, so a stray
    // target from an unused square would show up as well.
    large_bitboard all = 0;
    for (int s = 0; s < 128; ++s) all |= leaper_tables_128[0][0][s];
    EXPECT_EQ(all & ~board_mask_128, 0);
}

TEST_F(Movement, CastlingMasksOnTenFiles) {
    use_board(10, 8);
    // The arguments are side, king, king's destination and partner. The masks are indexed by kind
    // first and side second, where kind 1 is a partner to the right of the king and kind 0 one to
    // the left.
    define_castling(0, sq("f1"), sq("i1"), sq("j1"));
    EXPECT_EQ(names(castling128.castle_unmoved_mask[1][0]), "f1 j1");
    EXPECT_EQ(names(castling128.castle_empty_mask[1][0]), "g1 h1 i1");
    EXPECT_EQ(names(castling128.castle_safe_mask[1][0]), "f1 g1 h1 i1");
    EXPECT_EQ(castle_king_target[1][0], sq("i1"));
    define_castling(0, sq("f1"), sq("c1"), sq("a1"));
    EXPECT_EQ(names(castling128.castle_unmoved_mask[0][0]), "a1 f1");
    // The king passes e1 and d1 to reach c1, and the rook from a1 crosses b1 as well. So b1 must
    // be empty but need not be safe, and it is missing from the safe mask below.
    EXPECT_EQ(names(castling128.castle_empty_mask[0][0]), "b1 c1 d1 e1");
    EXPECT_EQ(names(castling128.castle_safe_mask[0][0]), "c1 d1 e1 f1");
    EXPECT_EQ(castle_king_target[0][0], sq("c1"));
    define_castling(1, sq("f8"), sq("i8"), sq("j8"));
    EXPECT_EQ(names(castling128.castle_empty_mask[1][1]), "g8 h8 i8");
    // Squares of 64 and above add nothing to the 64-bit masks.
    EXPECT_EQ(castling64.castle_unmoved_mask[1][1], 0u);
}

// Shuffled arrays: every square either piece crosses or lands on must be
// empty but for the two; the king's start, path and destination must be safe.
TEST_F(Movement, CastlingMasksOfShuffledArrays) {
    use_board(8, 8);
    const struct {
        int side;
        const char *king, *destination, *partner;
        int kind;
        const char *empty, *safe;
    } rows[] = {
        // King b1 to c1, away from its rook, which goes to d1.
        {0, "b1", "c1", "a1", 0, "c1 d1", "b1 c1"},
        // The king stays on c1; the rook comes from b1.
        {0, "c1", "c1", "b1", 0, "d1", "c1"},
        // King and rook swap d8 and c8.
        {1, "d8", "c8", "c8", 0, "", "c8 d8"},
        // The rook already stands on d1.
        {0, "f1", "c1", "d1", 0, "c1 e1", "c1 d1 e1 f1"},
        // King-side: the king passes the squares between, the rook's f1 included.
        {0, "b1", "g1", "h1", 1, "c1 d1 e1 f1 g1", "b1 c1 d1 e1 f1 g1"},
        {1, "g8", "g8", "h8", 1, "f8", "g8"},
        {0, "f1", "g1", "g1", 1, "", "f1 g1"},
        {0, "e1", "g1", "f1", 1, "g1", "e1 f1 g1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.king) + " to " + r.destination + " with " + r.partner);
        // In the row f1 to c1 with d1, the king crosses e1 and d1 and lands on c1, and the rook
        // stays on d1. Leaving out the squares of the two pieces, c1 and e1 must be empty, while
        // c1 to f1 must be safe.
        define_castling(r.side, sq(r.king), sq(r.destination), sq(r.partner));
        EXPECT_EQ(names(castling64.castle_unmoved_mask[r.kind][r.side]),
                  names(squares<bitboard>({r.king, r.partner})));
        EXPECT_EQ(names(castling64.castle_empty_mask[r.kind][r.side]), r.empty);
        EXPECT_EQ(names(castling64.castle_safe_mask[r.kind][r.side]), r.safe);
        // On an eight-by-eight board both widths number the squares alike, so the 128-bit masks
        // must name the same ones.
        EXPECT_EQ(names(castling128.castle_empty_mask[r.kind][r.side]), r.empty);
        EXPECT_EQ(castle_king_target[r.kind][r.side], sq(r.destination));
    }
}

TEST_F(Movement, ChessCastlingDefinitionsGiveTheDefaults) {
    // Copies are taken first because define_castling writes into the same globals that hold the
    // defaults.
    const castling_masks<bitboard> defaults = castling64;
    const int targets[2][2] = {{castle_king_target[0][0], castle_king_target[0][1]},
                               {castle_king_target[1][0], castle_king_target[1][1]}};
    // With the masks cleared, a match below can come only from the four definitions, not from
    // values left standing.
    castling64 = castling_masks<bitboard>{};
    define_castling(0, sq("e1"), sq("g1"), sq("h1"));
    define_castling(0, sq("e1"), sq("c1"), sq("a1"));
    define_castling(1, sq("e8"), sq("g8"), sq("h8"));
    define_castling(1, sq("e8"), sq("c8"), sq("a8"));
    for (int kind = 0; kind < 2; ++kind) {
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(castling64.castle_unmoved_mask[kind][side], defaults.castle_unmoved_mask[kind][side]);
            EXPECT_EQ(castling64.castle_empty_mask[kind][side], defaults.castle_empty_mask[kind][side]);
            EXPECT_EQ(castling64.castle_safe_mask[kind][side], defaults.castle_safe_mask[kind][side]);
            EXPECT_EQ(castle_king_target[kind][side], targets[kind][side]);
        }
    }
    EXPECT_EQ(names(castling64.castle_empty_mask[0][0]), "b1 c1 d1");
    EXPECT_EQ(names(castling64.castle_safe_mask[1][1]), "e8 f8 g8");
}

TEST_F(Movement, ClonesCutEachShapeToTheZone) {
    const bitboard zone = squares<bitboard>({"c2", "d2", "e2", "c3", "e3", "f3", "b3"});
    const movement_descriptor knight = parse_leap("leap (2,1)");
    // The added slide bit shows that a clone changes only the leaper part: the table number goes
    // from 0 to 1 and the slide is kept.
    const movement_descriptor knight_clone = clone_masked_leaper_table_64(knight | slide_h, zone);
    EXPECT_EQ(knight_clone, has_leaper | 1u << 16 | slide_h);
    // A knight on d1 reaches b2, f2, c3 and e3, of which the zone holds c3 and e3.
    EXPECT_EQ(targets_64(1, "d1"), "c3 e3");
    EXPECT_EQ(leaper_vectors[1], 255);

    const movement_descriptor horse = parse_leap("leap ((0,1)+(1,1))&(2,1)");  // tables 2 wazir, 3 ferz, 0 knight
    EXPECT_EQ(horse, 0x70320000u);
    const movement_descriptor horse_clone = clone_masked_leaper_table_64(horse, zone);
    // With two legs and a mask only the mask is cut. It moves from table 0 to the new table 4,
    // while the leg tables 2 and 3 stay as they were, since other pieces may use them.
    EXPECT_EQ(horse_clone, 0x74320000u);
    EXPECT_EQ(targets_64(4, "d1"), "c3 e3");

    const movement_descriptor legs = parse_leap("leap (1,0)+(1,1)");  // tables 2 and 3 again
    const movement_descriptor legs_clone = clone_masked_leaper_table_64(legs, zone);
    // Two legs without a mask have nothing to cut, so the clone gains one: table 5 holds the whole
    // zone for every starting square.
    EXPECT_EQ(legs_clone, legs | has_mask | 5u << 24);
    for (int s = 0; s < 64; ++s) ASSERT_EQ(leaper_tables_64[0][5][s], zone);

    const movement_descriptor silver = parse_leap("aleap (0,1)|(1,1)|(1,-1)|(-1,-1)|(-1,1)");  // table 6
    const movement_descriptor silver_clone =
        clone_masked_leaper_table_64(silver, squares<bitboard>({"d1", "d3", "e5"}));
    EXPECT_EQ(silver_clone, side_dependent | has_leaper | 7u << 16);
    // Both sides of a one-sided table are cut, each from its own targets. From d2 white keeps d3
    // and black d1.
    EXPECT_EQ(targets_64(7, "d2", 0), "d3");
    EXPECT_EQ(targets_64(7, "d2", 1), "d1");
    EXPECT_EQ(targets_64(7, "d4", 0), "e5");
    EXPECT_EQ(targets_64(7, "d4", 1), "d3 e5");
    EXPECT_EQ(leaper_count, 8);

    while (leaper_count < 16) clone_masked_leaper_table_64(knight, zone);
    // Clones draw on the same sixteen tables as parsed leaps and are refused with the same ~0u, in
    // both widths, without raising the count.
    EXPECT_EQ(clone_masked_leaper_table_64(knight, zone), ~0u);
    EXPECT_EQ(clone_masked_leaper_table_128(knight, zone), ~0u);
    EXPECT_EQ(leaper_count, 16);
}
