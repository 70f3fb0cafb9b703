/*
 * Checks how piece types are registered with a game, found again by letter and changed by later
 * definitions. Each test starts from a fresh chess set whose types are numbered in the order N, B,
 * R, Q, K, white pawn, black pawn, so 0 to 6 in the expectations follow from that order and the
 * first added type is 7. The board masks, the leaper registry and the notation letters live
 * outside the game. Tests therefore compare the leaper count with a value read beforehand, and a
 * new set-up changes the masks for a game that already exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

class PieceSet : public ::testing::Test {
protected:
    void SetUp() override { g = make_chess_pieces(); }
    void TearDown() override { destroy_game(g); }
    // Returns what add_piece_type returns, 1 for a registered type and 0 for a refused one, not
    // the number of the new type. That number is the old type_count.
    int add(const char* symbols, u8 flags = 0, const char* promotions = "") {
        return add_piece_type(g, slide_h, slide_h, flags, 0, promotions, "Piece", symbols, symbols);
    }
    game* g = nullptr;
};

}  // namespace

// White and black pawns are separate types, so the case of the letter decides between 5 and 6,
// while the knight answers to both cases. A letter nobody holds, a null pointer and an empty text
// all give -1.
TEST_F(PieceSet, LettersFindTheFirstMatchingType) {
    EXPECT_EQ(find_piece_type_by_letter(g, "P"), 5);
    EXPECT_EQ(find_piece_type_by_letter(g, "p"), 6);
    EXPECT_EQ(find_piece_type_by_letter(g, "n"), 0);
    // A further character after the letter does not prevent the match.
    EXPECT_EQ(find_piece_type_by_letter(g, "Nx"), 0);
    EXPECT_EQ(find_piece_type_by_letter(g, "E"), -1);
    EXPECT_EQ(find_piece_type_by_letter(g, nullptr), -1);
    EXPECT_EQ(find_piece_type_by_letter(g, ""), -1);
    add("E,e");
    EXPECT_EQ(find_piece_type_by_letter(g, "E"), 7);
    EXPECT_EQ(find_piece_type_by_letter(g, "e"), 7);
    bool white = false;
    EXPECT_EQ(find_type_by_symbol(g->piece_set, 'p', &white), 6);
    EXPECT_FALSE(white);
    EXPECT_EQ(find_type_by_symbol(g->piece_set, 'P', &white), 5);
    EXPECT_TRUE(white);
}

// Promotion letters are resolved while the type is being added, so a letter can only name a type
// that is already there. The mask has one bit per type: 0xF is bits 0 to 3, N, B, R and Q.
TEST_F(PieceSet, PromotionLettersNameEarlierTypesOnly) {
    EXPECT_EQ(g->piece_set.promotion_choices[5], 0xF);
    EXPECT_EQ(g->piece_set.promotion_choices[6], 0xF);
    game* early = create_game();
    set_board_size(early, 8, 8);
    // Nothing is registered yet, so none of Q, R, B, N resolves and the mask stays 0. The rook
    // added next finds the pawn as type 0, which gives it the mask 1.
    add_piece_type(early, 0, 0, 0, 0, "QRBN", "Pawn", "P", " ");
    add_piece_type(early, slide_h, slide_h, 0, 0, "P", "Rook", "R,r", "R");
    EXPECT_EQ(early->piece_set.promotion_choices[0], 0);
    EXPECT_EQ(early->piece_set.promotion_choices[1], 1);
    destroy_game(early);
}

TEST_F(PieceSet, AddedTypeDefaults) {
    const piece_set& ps = g->piece_set;
    EXPECT_EQ(ps.type_count, 7);
    // The limit is indexed by type, then side. The king starts at one for each side, where the
    // queen has 128.
    EXPECT_EQ(ps.promotion_limit[4][0], 1);
    EXPECT_EQ(ps.promotion_limit[4][1], 1);
    EXPECT_EQ(ps.promotion_limit[3][0], 128);
    EXPECT_EQ(ps.drop_zone[0].small, ~0ULL);
    EXPECT_EQ(ps.piece_name[0], "Knight");
    EXPECT_EQ(std::string(notation_letter_table), "NBRQK  ");
    // Rank masks count from 0, so the white pawn gets the second rank and the black pawn the
    // seventh.
    EXPECT_EQ(ps.special_zone[5].small, rank_masks_64[1]);
    EXPECT_EQ(ps.special_zone[6].small, rank_masks_64[6]);
    EXPECT_EQ(ps.special_descriptor[0], 0u);
    EXPECT_EQ(add_piece_type(nullptr, 0, 0, 0, 0, "", "X", "X", "X"), 0);
}

// Seven chess types and nine added ones fill all 16 places. The refused call must leave no trace:
// the count stays, its letter is not found, and the entry after the sixteenth notation letter is
// still the zero that ends the text.
TEST_F(PieceSet, SeventeenthTypeIsRefused) {
    for (int t = 7; t < 16; ++t) ASSERT_EQ(add("X"), 1);
    EXPECT_EQ(add("Y"), 0);
    EXPECT_EQ(g->piece_set.type_count, 16);
    EXPECT_EQ(find_piece_type_by_letter(g, "Y"), -1);
    EXPECT_EQ(notation_letter_table[16], 0);
}

TEST_F(PieceSet, DefinitionsReportUnknownLetters) {
    EXPECT_EQ(set_piece_value(g, "Z", 5), 0);
    EXPECT_EQ(set_piece_value(g, nullptr, 5), 0);
    EXPECT_EQ(set_piece_special_move(g, "Z", 0, 0), 0);
    EXPECT_EQ(set_piece_special_move(g, nullptr, 0, 0), 0);
    EXPECT_EQ(set_piece_drop_zone(g, "Z", 0), 0);
    EXPECT_EQ(confine_piece_to_zone(g, "Z", 0), 0);
    EXPECT_EQ(confine_piece_to_zone(g, nullptr, 0), 0);
    EXPECT_EQ(set_piece_square_weights(g, "Z", 1, 2, 3), 0);
    // The letter q reaches type 3 and the call returns 1. The three numbers are the advance,
    // second-rank and centre weights, in that order.
    EXPECT_EQ(set_piece_square_weights(g, "q", 1, 2, 3), 1);
    EXPECT_EQ(g->piece_set.advance_weight[3], 1);
    EXPECT_EQ(g->piece_set.second_rank_weight[3], 2);
    EXPECT_EQ(g->piece_set.centre_weight[3], 3);
}

TEST_F(PieceSet, ValueOrderPutsRoyalTypesLast) {
    add("C,c", flag_royal);  // type 7, a second royal of the king's value
    // With both royals worth 0, a sort by plain value would put them first. Their place at the end
    // must come from the royal flag, which gives the king the sort key 16000 below.
    set_piece_value(g, "C", 0);
    set_piece_value(g, "K", 0);
    sort_piece_types_by_value(g);
    const i32* order = g->piece_set.value_order;
    // Types with equal keys may come out in either order, so both arrangements are accepted here
    // and for the pawns.
    EXPECT_TRUE((order[6] == 4 && order[7] == 7) || (order[6] == 7 && order[7] == 4));
    const int expected_front[6] = {5, 6, 0, 1, 2, 3};  // pawns tie, then N B R Q
    EXPECT_TRUE((order[0] == 5 && order[1] == 6) || (order[0] == 6 && order[1] == 5));
    for (int i = 2; i < 6; ++i) EXPECT_EQ(order[i], expected_front[i]);
    EXPECT_EQ(piece_sort_key[4], 16000);
    const i32 knight = 0, queen = 3;
    // The comparator takes pointers to type numbers and returns the difference of their values,
    // here -630, so the cheaper type sorts first.
    EXPECT_EQ(compare_piece_values(&knight, &queen), 320 - 950);
}

// A limit goes to each type that holds the letter, unlike a lookup, which stops at the first.
// Setting N for side 1 changes types 0 and 7 and leaves side 0 at 128.
TEST_F(PieceSet, LimitsReachEveryTypeWithTheLetter) {
    add("A,N");  // type 7 also holds the letter N
    set_piece_limit(g, 1, "N", 2);
    EXPECT_EQ(g->piece_set.promotion_limit[0][1], 2);
    EXPECT_EQ(g->piece_set.promotion_limit[7][1], 2);
    EXPECT_EQ(g->piece_set.promotion_limit[0][0], 128);
    // A null letter matches nothing; it does not mean every type, as the queen's unchanged 128
    // shows at the end.
    set_piece_limit(g, 0, nullptr, 3);
    set_royal_piece_limit(g, 0, 4);
    EXPECT_EQ(g->piece_set.promotion_limit[4][0], 4);
    EXPECT_EQ(g->piece_set.promotion_limit[4][1], 1);
    EXPECT_EQ(g->piece_set.promotion_limit[3][0], 128);
}

// Confining a type gives it its own copy of each leaper it uses, with the targets outside the zone
// removed. Equal move and capture descriptors share one copy, so the king adds one registry entry
// and the piece below adds two.
TEST_F(PieceSet, ConfinementClonesOncePerDistinctDescriptor) {
    const int before = leaper_count;
    const bitboard zone = rank_masks_64[0] | rank_masks_64[1];
    ASSERT_EQ(confine_piece_to_zone(g, "K", zone), 1);  // move and capture descriptors are equal
    EXPECT_EQ(leaper_count, before + 1);
    const piece_set& ps = g->piece_set;
    EXPECT_EQ(ps.move_descriptor[4], ps.capture_descriptor[4]);
    EXPECT_EQ(leaper_index(ps.move_descriptor[4]), before);
    // From e2 an ordinary king also reaches d3, e3 and f3; those lie outside the two-rank zone and
    // are gone from the copy.
    EXPECT_EQ(names(leaper_attacks_64(ps.move_descriptor[4], 0, sq("e2"))), "d1 e1 f1 d2 f2");
    EXPECT_EQ(ps.confinement_zone[4].small, zone);
    EXPECT_TRUE(g->board.rule_flags & rule_royal_zone);

    // A knight that captures like a rook besides its leap keeps its slider bits.
    add_piece_type(g, parse_leap("leap (2,1)"), parse_leap("leap (2,1)") | slide_v, 0, 0, "", "Ox", "O,o", "O");
    ASSERT_EQ(confine_piece_to_zone(g, "O", zone), 1);
    EXPECT_EQ(leaper_count, before + 3);
    // The low 16 bits hold the slider part, which must survive when the leaper index is replaced.
    EXPECT_EQ(ps.capture_descriptor[7] & 0xFFFF, slide_v);
    EXPECT_EQ(leaper_index(ps.move_descriptor[7]), before + 1);
    EXPECT_EQ(leaper_index(ps.capture_descriptor[7]), before + 2);
}

// The copy needs a free registry entry. When all 16 are taken the call returns 0 and leaves the
// descriptor, the zone and the rule flag as they were, so a failed confinement is never half
// applied.
TEST_F(PieceSet, ConfinementFailsWhenTheRegistryIsFull) {
    while (leaper_count < 16) parse_leap("leap (1,1)|(1,3)");
    const movement_descriptor knight = g->piece_set.move_descriptor[0];
    EXPECT_EQ(confine_piece_to_zone(g, "N", rank_masks_64[0]), 0);
    EXPECT_EQ(g->piece_set.move_descriptor[0], knight);
    EXPECT_EQ(g->piece_set.confinement_zone[0].small, 0u);
    EXPECT_FALSE(g->board.rule_flags & rule_royal_zone);
}

// Excluding a square clears it from the shared masks. A type added afterwards gets a drop zone
// without it, while types registered earlier keep theirs.
TEST_F(PieceSet, ExcludedSquareLastsUntilTheNextSetUp) {
    const int d4 = sq("d4");
    exclude_square(g, d4);
    EXPECT_FALSE(has_bit(board_mask_64, d4));
    EXPECT_FALSE(has_bit(rank_masks_64[3], d4));
    EXPECT_FALSE(has_bit(dark_squares_64, d4));
    add("X");
    EXPECT_FALSE(has_bit(g->piece_set.drop_zone[7].small, d4));
    EXPECT_TRUE(has_bit(g->piece_set.drop_zone[0].small, d4));
    // Square numbers off the board are accepted and ignored.
    exclude_square(g, -1);
    exclude_square(g, 200);
    // Setting up another game rebuilds the masks, so d4 is back even though the first game still
    // exists.
    game* next = make_chess_pieces();
    EXPECT_TRUE(has_bit(board_mask_64, d4));
    EXPECT_TRUE(has_bit(next->piece_set.drop_zone[0].small, d4));
    destroy_game(next);
}

TEST_F(PieceSet, ExcludedSquareOnTheLargeLayout) {
    // The fixture's game is released before its pointer is replaced; TearDown then destroys the
    // replacement.
    destroy_game(g);
    g = make_chess_pieces(10, 8);
    const int e4 = sq("e4");
    exclude_square(g, e4);
    EXPECT_FALSE(has_bit(board_mask_128, e4));
    EXPECT_FALSE(has_bit(rank_masks_128[3], e4));
    EXPECT_FALSE(has_bit(file_masks_128[4], e4));
    // The square must go from the derived masks too: e4 lies above the first rank and in the lower
    // half of an eight-rank board.
    EXPECT_FALSE(has_bit(ranks_above_128[0], e4));
    EXPECT_FALSE(has_bit(lower_half_128, e4));
}

TEST_F(PieceSet, RuleFlagsAndFlagSquares) {
    set_rule_flags(g, rule_taboo | rule_drops_first);
    clear_rule_flags(g, rule_drops_first);
    // Exact equality shows that clearing removes only the named flag and that the chess set-up had
    // set none of its own.
    EXPECT_EQ(g->board.rule_flags, rule_taboo);
    add_flag_square(g, 1, sq("e4"));
    add_flag_square(g, 0, 100);  // beyond the 8x8 board: ignored
    EXPECT_EQ(g->flag_squares[1].small, squares<bitboard>({"e4"}));
    EXPECT_EQ(g->flag_squares[0].small, 0u);
    set_side_drop_zone(g, 1, rank_masks_64[7]);
    EXPECT_EQ(g->board.side_drop_zone[1].small, rank_masks_64[7]);
}
