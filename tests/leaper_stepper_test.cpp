/*
 * Parses short movement texts into descriptors and checks the squares that the leaper and stepper
 * functions return for them, on 64-bit and 128-bit boards. The leaper functions take one origin
 * square, the stepper functions a whole set of origins, and both take an occupancy that decides
 * where a path ends. Results are compared as text, with the squares listed rank by rank from a1. A
 * test that needs another board size calls use_board before it parses.
 */
#include <gtest/gtest.h>

#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

class Leapers : public ::testing::Test, protected empty_registries {};

bitboard set64(std::initializer_list<const char*> list) { return squares<bitboard>(list); }

}  // namespace

TEST_F(Leapers, KnightAndKingTargetsIgnoreOccupancy) {
    const movement_descriptor knight = parse_leap("leap (2,1)");
    EXPECT_EQ(names(leaper_attacks_64(knight, 0, sq("a1"))), "c2 b3");
    EXPECT_EQ(names(leaper_attacks_64(knight, ~0ULL, sq("a1"))), "c2 b3");
    const movement_descriptor king = parse_leap("leap (0,1)|(1,1)");
    // The corner and the edge show that targets do not wrap: h8 keeps three neighbours and a4
    // five, none of them on the opposite file.
    EXPECT_EQ(names(leaper_attacks_64(king, 0, sq("h8"))), "g7 h7 g8");
    EXPECT_EQ(names(leaper_attacks_64(king, 0, sq("a4"))), "a3 b3 b4 a5 b5");
}

TEST_F(Leapers, BlockedHorse) {
    const movement_descriptor horse = parse_leap("leap ((0,1)+(1,1))&(2,1)");
    // The piece on e6 blocks that first leg, so d7 and f7, which are reached over it, drop out.
    // The other three legs still give two targets each.
    EXPECT_EQ(names(leaper_attacks_64(horse, set64({"e6"}), sq("e5"))), "d3 f3 c4 g4 c6 g6");
    EXPECT_EQ(names(leaper_attacks_64(horse, 0, sq("e5"))), "d3 f3 c4 g4 c6 g6 d7 f7");
    // Every first-leg square occupied: only first-leg targets can remain, and the mask removes them.
    EXPECT_EQ(names(leaper_attacks_64(horse, set64({"e4", "e6", "d5", "f5"}), sq("e5"))), "");
    // Without a mask the first-leg squares stay in the result.
    const movement_descriptor legs = parse_leap("leap (0,1)+(1,1)");
    EXPECT_EQ(names(leaper_attacks_64(legs, set64({"e4", "e6", "d5", "f5"}), sq("e5"))), "e4 d5 f5 e6");
    // Only f5 is open, so it alone leads on, to e4, g4, e6 and g6. The other three squares are in
    // the result as first legs.
    EXPECT_EQ(names(leaper_attacks_64(legs, set64({"e4", "e6", "d5"}), sq("e5"))), "e4 g4 d5 f5 e6 g6");
}

TEST_F(Leapers, SideDependentLayoutsAgree) {
    const movement_descriptor forward = parse_leap("aleap (0,1)|(1,1)+(1,0)");
    const bitboard occupancy = set64({"e5"});
    const bitboard white = aleaper_attacks_64(forward, occupancy, sq("e4"), 0);
    const bitboard black = aleaper_attacks_64(forward, occupancy, sq("e4"), 1);
    // Second legs are read from the side-0 tables for both sides.
    EXPECT_EQ(names(white), "e5 f5 g5");
    // Black's first legs point down the board, to e3 and f3, and the second leg leads from f3 to
    // g3.
    EXPECT_EQ(names(black), "e3 f3 g3");
    use_board(8, 10);
    const movement_descriptor forward_128 = parse_leap("aleap (0,1)|(1,1)+(1,0)");
    ASSERT_EQ(forward_128, forward);
    const large_bitboard occupancy_128 = squares<large_bitboard>({"e5"});
    EXPECT_EQ(names(aleaper_attacks_128(forward_128, occupancy_128, sq("e4"), 0)), "e5 f5 g5");
    EXPECT_EQ(names(aleaper_attacks_128(forward_128, occupancy_128, sq("e4"), 1)), "e3 f3 g3");
    // The symmetric pair reads side 0 even for a side-dependent descriptor.
    EXPECT_EQ(names(leaper_attacks_128(forward_128, occupancy_128, sq("e4"))), "e5 f5 g5");
}

TEST_F(Leapers, StepperOperations) {
    const movement_descriptor two_north = parse_step("step 2N");
    const bitboard e2 = set64({"e2"});
    EXPECT_EQ(names(stepper_moves_64(two_north, 0, e2)), "e4");
    // A move needs both the square passed over and the target empty; an attack also includes the
    // squares on the way and ends on the first occupied one.
    EXPECT_EQ(names(stepper_moves_64(two_north, set64({"e3"}), e2)), "");
    EXPECT_EQ(names(stepper_moves_64(two_north, set64({"e4"}), e2)), "");
    EXPECT_EQ(names(stepper_attacks_64(two_north, 0, e2)), "e3 e4");
    EXPECT_EQ(names(stepper_attacks_64(two_north, set64({"e4"}), e2)), "e3 e4");
    EXPECT_EQ(names(stepper_attacks_64(two_north, set64({"e3"}), e2)), "e3");

    const movement_descriptor pawn_capture = parse_step("step NE, NW");
    EXPECT_EQ(names(stepper_attacks_64(pawn_capture, 0, set64({"a2"}))), "b3");
    EXPECT_EQ(names(stepper_attacks_64(pawn_capture, 0, set64({"h2"}))), "g3");
    // All origins move together.
    EXPECT_EQ(names(stepper_attacks_64(pawn_capture, 0, set64({"a2", "h2", "d7"}))), "b3 g3 c8 e8");

    const movement_descriptor rook_like = parse_step("step N, E");
    // Slides end before an occupied square: e7 and h4 are left out.
    EXPECT_EQ(names(stepper_slides_64(rook_like, set64({"e7", "h4"}), set64({"e4"}))), "f4 g4 e5 e6");

    EXPECT_EQ(stepper_moves_64(0, 0, e2), 0u);
    EXPECT_EQ(stepper_attacks_64(slide_h, 0, e2), 0u);
    EXPECT_EQ(stepper_slides_64(has_leaper, 0, e2), 0u);
}

TEST_F(Leapers, StepsStayOnTheTenByEightBoard) {
    use_board(10, 8);
    const movement_descriptor north = parse_step("step N");
    const movement_descriptor king = parse_step("step N,NE,E,SE,S,SW,W,NW");
    const large_bitboard eighth = rank_zone(8);
    // The 128-bit set has room above the 80 squares of this board, so a step north from the top
    // rank must be masked off.
    EXPECT_EQ(stepper_moves_128(north, 0, eighth), 0);
    EXPECT_EQ(stepper_attacks_128(north, 0, eighth), 0);
    EXPECT_EQ(names(stepper_attacks_128(king, 0, squares<large_bitboard>({"j8"}))), "i7 j7 i8");
    EXPECT_EQ(names(stepper_attacks_128(king, 0, squares<large_bitboard>({"a1"}))), "b1 a2 b2");
    const large_bitboard all = stepper_slides_128(king, 0, board_mask_128);
    EXPECT_EQ(all & ~board_mask_128, 0);
    EXPECT_EQ(stepper_moves_128(0, 0, board_mask_128), 0);
}
