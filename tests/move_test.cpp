/*
 * Pins down how a move is packed into 64 bits and how it is read back. A move carries small counts
 * in its low five bits, then 12-bit elements from bit 5 upwards, pickups before drops, and flags
 * at the top. The tests compare whole values built by the make functions, then the readers, the
 * promotion test and the search of a list by squares.
 */
#include <gtest/gtest.h>

#include "board/move.h"

using namespace vexlar;

TEST(Move, WorkedValues) {
    const move double_step = make_quiet_move(5, 0, 12, 28) | move_double_step | move_irreversible;
    // An element is type + 16 * colour + 32 * square: 5 + 0 + 32 * 12 = 389 = 0x185.
    EXPECT_EQ(make_element(5, 0, 12), 0x185u);
    EXPECT_EQ(make_element(5, 0, 28), 0x385u);
    // The low bits 0x05 mean one pickup and one drop; 0x185 << 5 gives 0x30A0, 0x385 << 17 gives
    // 0x70A0000, and the two flags fill the top digit.
    EXPECT_EQ(double_step, 0xA0000000070A30A5ULL);
    // Three elements follow the counts: the mover picked up (0x002), the victim picked up (0x712,
    // colour 1) and the mover set down (0x702).
    EXPECT_EQ(make_capture(2, 0, 0, 2, 56, 56, 2), 0x000000E04E240046ULL);
    EXPECT_EQ(make_element(0, 1, 18), 0x250u);
    EXPECT_EQ(make_drop(0, 1, 18), 0x0000000000604A14ULL);
    // The second element of a drop tells what leaves the hand: 0x10 is the colour and 0x20 makes
    // the change -1.
    EXPECT_EQ(holdings_element(make_drop(0, 1, 18)), 0x30u);
    EXPECT_EQ(holdings_change(0x30), -1);
    EXPECT_EQ(make_castling(4, 0, 4, 2, 7, 6, 5), 0x2001441881C4108AULL);
}

TEST(Move, ReadingTheFields) {
    const move capture = make_capture(2, 0, 0, 2, 56, 56, 2);
    EXPECT_EQ(pickup_count(capture), 2);
    EXPECT_EQ(drop_count(capture), 1);
    EXPECT_EQ(move_from_square(capture), 0);
    EXPECT_EQ(move_to_square(capture), 56);
    EXPECT_EQ(element_colour(move_element_at(capture, 1)), 1);
    const move drop = make_drop(0, 1, 18);
    // A drop has no pickup, so its first element is the piece set down and both readers give the
    // same square.
    EXPECT_EQ(move_from_square(drop), 18);
    EXPECT_EQ(move_to_square(drop), 18);
    // Square 127 and type 15 fit their fields.
    const move far = make_quiet_move(15, 1, 127, 126);
    EXPECT_EQ(element_square(move_element_at(far, 0)), 127);
    EXPECT_EQ(element_type(first_drop(far)), 15);
    EXPECT_EQ(element_colour(first_drop(far)), 1);
    EXPECT_EQ(move_to_square(far), 126);
}

TEST(Move, IsPromotion) {
    struct row {
        const char* what;
        move m;
        bool promotion;
    };
    // The arriving type counts as a promotion only if it equals none of the types picked up. A
    // pawn that takes a queen and becomes a queen therefore gives false, so false does not prove
    // that the mover kept its type.
    const row rows[] = {
        {"null move", 0, false},
        {"drop", make_drop(0, 0, 18), false},
        {"castling", make_castling(4, 0, 4, 2, 7, 6, 5), false},
        {"plain capture", make_capture(2, 0, 0, 2, 56, 56, 2), false},
        {"plain move", make_quiet_move(5, 0, 12, 20), false},
        {"pawn arrives as queen", make_promotion(5, 0, 52, 60, 3), true},
        {"pawn takes a queen and arrives as queen", make_capture(5, 0, 52, 3, 59, 59, 3), false},
        {"pawn takes a queen and arrives as knight", make_capture(5, 0, 52, 3, 59, 59, 0), true},
        {"pawn takes a rook and arrives as queen", make_capture(5, 0, 52, 2, 59, 59, 3), true},
        // Colours do not enter the comparison.
        {"same type, other colour", 0x05 | static_cast<move>(make_element(5, 0, 52)) << 5 |
                                        static_cast<move>(make_element(5, 1, 60)) << 17,
         false},
    };
    for (const row& r : rows) EXPECT_EQ(is_promotion(r.m), r.promotion) << r.what;
}

TEST(Move, FindMoveBySquares) {
    EXPECT_EQ(find_move_by_squares(nullptr, 12, 28), -1);
    move_list list{};
    list.moves[list.count++] = make_quiet_move(0, 0, 1, 18);
    list.moves[list.count++] = make_promotion(5, 0, 52, 60, 3);
    list.moves[list.count++] = make_promotion(5, 0, 52, 60, 0);
    list.moves[list.count++] = make_drop(1, 0, 30);
    // An en-passant capture: the victim on e5, the pawn arrives on e6.
    list.moves[list.count++] = make_capture(5, 0, 35, 6, 36, 44, 5);
    // Two promotions share these squares; the first in list order, the queen at index 1, is
    // returned.
    EXPECT_EQ(find_move_by_squares(&list, 52, 60), 1);
    EXPECT_EQ(find_move_by_squares(&list, 1, 18), 0);
    EXPECT_EQ(find_move_by_squares(&list, 30, 30), 3);
    EXPECT_EQ(find_move_by_squares(&list, 35, 44), 4);
    // Square 36 holds the victim, while the pawn arrives on 44; only the arrival square is
    // matched.
    EXPECT_EQ(find_move_by_squares(&list, 35, 36), -1);
    EXPECT_EQ(find_move_by_squares(&list, 18, 1), -1);
    // The old moves are still in the array, but count alone bounds the search.
    list.count = 0;
    EXPECT_EQ(find_move_by_squares(&list, 1, 18), -1);
}
