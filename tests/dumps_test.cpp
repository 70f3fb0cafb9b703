/*
 * Checks the text that the board and rule printers write to standard output, character for
 * character. Each test builds a game, usually orthodox chess on 8x8 or 10x8, puts pieces on its
 * board by a start position or by hand, and passes a printing call to a helper that returns the
 * printed text. That text is compared in full where the layout is fixed, and by search or by its
 * first and last characters where a part is enough. Board rows run from the top rank down with the
 * a-file at the left, so an expected string reads like a diagram seen from White's side.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis_fixtures.h"
#include "board/dumps.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Runs print with standard output redirected and returns what it wrote. GoogleTest allows one
// stdout capture at a time, so print must not call captured itself.
template <class F>
std::string captured(F&& print) {
    ::testing::internal::CaptureStdout();
    print();
    return ::testing::internal::GetCapturedStdout();
}

// The two tabs after Royal keep the last heading over its column: with tab stops every eight
// characters, an eight-character row cell plus one tab is as wide as this short word plus two.
const char* const header = "White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n";

}  // namespace

TEST(Dumps, BoardOnTheOrthodoxStart) {
    const game_ptr g = analysed_chess();
    // The position has to be set before start_new_game, which sets up the board from it. The
    // expected text shows that only the back ranks count as unmoved at the start, not the pawns.
    g->start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    start_new_game(g.get());
    const std::string expected = std::string("White to move\n") + header +
        "........\t11111111\t11111111\t....1...\t........\n"
        "........\t11111111\t........\t........\t........\n"
        "........\t........\t........\t........\t........\n"
        "........\t........\t........\t........\t........\n"
        "........\t........\t........\t........\t........\n"
        "........\t........\t........\t........\t........\n"
        "11111111\t........\t........\t........\t........\n"
        "11111111\t........\t11111111\t....1...\t........\n"
        "\n"
        "Knight    Bishop    Rook      Queen     King      Pawn      Pawn      \n"
        ".1....1.  ..1..1..  1......1  ...1....  ....1...  ........  ........  \n"
        "........  ........  ........  ........  ........  ........  11111111  \n"
        "........  ........  ........  ........  ........  ........  ........  \n"
        "........  ........  ........  ........  ........  ........  ........  \n"
        "........  ........  ........  ........  ........  ........  ........  \n"
        "........  ........  ........  ........  ........  ........  ........  \n"
        "........  ........  ........  ........  ........  11111111  ........  \n"
        ".1....1.  ..1..1..  1......1  ...1....  ....1...  ........  ........  \n";
    // The lower table has a column for each piece type with both sides' pieces together. Pawn
    // appears twice because White's and Black's pawns are separate types: the first column fills
    // rank 2, the second rank 7.
    EXPECT_EQ(captured([&] { dump_board(g->board); }), expected);
}

TEST(Dumps, BoardOnTenFiles) {
    const game_ptr g = analysed_chess(10, 8);
    board& b = g->board;
    clear_board(b);
    put_piece(b, 0, rook, sq("a1"));
    put_piece(b, 0, king, sq("e1"));
    put_piece(b, 1, king, sq("j8"));
    put_piece(b, 1, black_pawn, sq("d4"));
    // Assigning replaces the whole set, so a1 is the one unmoved square and neither king shows up
    // in that column.
    slot<large_bitboard>(b.unmoved_set) = single_bit<large_bitboard>(sq("a1"));
    b.ep_square = static_cast<u8>(sq("e3"));
    b.side_to_move = 1;  // large boards never name the side to move
    const std::string blank = "..........\t..........\t..........\t..........\t..........\n";
    const std::string expected = std::string(header) +
        "..........\t.........1\t..........\t.........1\t..........\n" + blank + blank + blank +
        "..........\t...1......\t..........\t..........\t..........\n"
        "..........\t..........\t..........\t..........\t....1.....\n" + blank +
        "1...1.....\t..........\t1.........\t....1.....\t..........\n"
        "\n"
        "Knight      Bishop      Rook        Queen       King        Pawn        Pawn        \n"
        "..........  ..........  ..........  ..........  .........1  ..........  ..........  \n";
    const std::string text = captured([&] { dump_board(b); });
    // Stops the test on short output; otherwise the subtraction in the last check could wrap
    // around and make substr throw.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // The leading newline ties the match to a whole row: the d4 pawn stands in the seventh column,
    // that of the black pawn type.
    EXPECT_NE(text.find("\n..........  ..........  ..........  ..........  ..........  ..........  ...1......  \n"),
              std::string::npos);
    // A row of the lower table has seven columns of ten squares and two spaces, plus a newline: 7
    // * 12 + 1 = 85 characters, here rank 1.
    EXPECT_EQ(text.substr(text.size() - 85),
              "..........  ..........  1.........  ..........  ....1.....  ..........  ..........  \n");
}

TEST(Dumps, HoldingsLines) {
    const game_ptr g = analysed_chess();
    board& b = g->board;
    clear_board(b);
    b.holdings_enabled = 1;
    const std::string empty_hands = captured([&] { dump_board(b); });
    // The two spaces and newline in front are the end of the last table row, so the holdings must
    // follow it directly.
    EXPECT_NE(empty_hands.find("  \nWhite holdings [ ]\nBlack holdings [ ]\n"), std::string::npos);
    // Holdings are indexed by piece type, then side. Types with a zero count are left out, and the
    // others print in type order with at least two digits, so 2 gives 02 and 11 stays 11.
    b.holdings[knight][0] = 2;
    b.holdings[queen][0] = 11;
    // This type has no letter of its own, so a blank stands before its count.
    b.holdings[black_pawn][1] = 1;
    const std::string text = captured([&] { dump_board(b); });
    EXPECT_NE(text.find("White holdings [ N: 02 Q: 11 ]\nBlack holdings [  : 01 ]\n"), std::string::npos);
    // The counts stay nonzero here, which proves that the flag alone hides the lines.
    b.holdings_enabled = 0;
    EXPECT_EQ(captured([&] { dump_board(b); }).find("holdings"), std::string::npos);
}

TEST(Dumps, PieceInfoOfOrthodoxChess) {
    const game_ptr g = analysed_chess();
    const std::string expected =
        " 0 Knight N (N,n)\n"
        "   Leaper  10000000 (move)\n"
        "   Leaper  10000000 (capture)\n"
        "   Cannot deliver mate alone\n"
        "   Can deliver mate with help of B \n"
        "   King attack weight 8\n"
        " 1 Bishop B (B,b)\n"
        "   Slider  0000000c (move)\n"
        "   Slider  0000000c (capture)\n"
        "   Pair bonus\n"
        "   Cannot deliver mate alone\n"
        "   Can deliver mate with help of N B \n"
        "   King attack weight 8\n"
        " 2 Rook R (R,r)\n"
        "   Slider  00000003 (move)\n"
        "   Slider  00000003 (capture)\n"
        "   King attack weight 12\n"
        " 3 Queen Q (Q,q)\n"
        "   Slider  0000000f (move)\n"
        "   Slider  0000000f (capture)\n"
        "   King attack weight 24\n"
        " 4 King K (K,k)\n"
        "   Leaper  10010000 (move)\n"
        "   Leaper  10010000 (capture)\n"
        "   Royal\n"
        "   King attack weight 8\n"
        " 5 Pawn   (P)\n"
        "   Stepper 00000100 (move)\n"
        "   Stepper 00000200 (capture)\n"
        "   No return\n"
        "   White pawn\n"
        "   King attack weight 1\n"
        " 6 Pawn   (,p)\n"
        "   Stepper 00000300 (move)\n"
        "   Stepper 00000400 (capture)\n"
        "   No return\n"
        "   Black pawn\n"
        "   King attack weight 1\n";
    // Slider values combine as bits: the queen's 0000000f is the rook's 00000003 together with the
    // bishop's 0000000c.
    EXPECT_EQ(captured([&] { print_piece_info(g.get()); }), expected);
}

TEST(Dumps, PieceInfoShowsEachDescriptorPart) {
    const game_ptr g = empty_variant(9, 10);
    // Moving and capturing differ here, so the dump must take its Slider line from the first
    // descriptor and its Hopper line from the second.
    add_type(g.get(), "slide (H,V)", "hop (H,V)", "C,c");
    const movement_descriptor amazon = parse_slide_hop("slide (H,V,D,A)") | parse_leap("leap (2,1)");
    // The step is added to the capture descriptor alone, so a Stepper line may appear only among
    // the captures.
    add_piece_type(g.get(), amazon, amazon | parse_step("step 2N"), 0, 0, "", "Amazon", "A,a", "A");
    analyse_variant(g.get(), false);
    const std::string text = captured([&] { print_piece_info(g.get()); });
    EXPECT_NE(text.find("(C,c)\n   Slider  00000003 (move)\n   Hopper  00000030 (capture)\n   King attack weight"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" 1 Amazon A (A,a)\n   Slider  0000000f (move)\n   Leaper  10000000 (move)\n"
                        "   Slider  0000000f (capture)\n   Leaper  10000000 (capture)\n   Stepper 00000100 (capture)\n"),
              std::string::npos)
        << text;
}

TEST(Dumps, SetPrintersAndDiagram) {
    const game_ptr g = analysed_chess();
    g->start_fen = "4k3/8/8/8/8/8/1p6/R3K3 b - -";
    start_new_game(g.get());
    // Bit 0 is a1, bit 1 is b1 and bit 63 is h8, so the lowest bits land at the left of the bottom
    // row.
    EXPECT_EQ(captured([] { print_bitboard_64(0x8000000000000003ULL); }),
              "+--------+\n|00000001|\n|00000000|\n|00000000|\n|00000000|\n|00000000|\n|00000000|\n|00000000|\n"
              "|11000000|\n+--------+\n");
    EXPECT_EQ(captured([] { print_bitboard_squares_64(0x8000000000000003ULL); }), "a1 b1 h8 ");
    EXPECT_EQ(captured([] { print_bit_row_64(0x81); }), "1......1");
    EXPECT_EQ(captured([&] { print_board_diagram(g->board); }),
              ". + . + k + . + \n+ . + . + . + . \n. + . + . + . + \n+ . + . + . + . \n"
              ". + . + . + . + \n+ . + . + . + . \n. p . + . + . + \nR . + . K . + . \n");

    const game_ptr large = analysed_chess(10, 8);
    board& b = large->board;
    clear_board(b);
    put_piece(b, 0, knight, sq("j8"));
    // A white pawn type owned by side 1 prints as a small p, so the letter's case follows the
    // owner and not the type.
    put_piece(b, 1, white_pawn, sq("a1"));
    const large_bitboard set = single_bit<large_bitboard>(sq("j8")) | single_bit<large_bitboard>(sq("a1")) |
                               single_bit<large_bitboard>(sq("e7")) | single_bit<large_bitboard>(100);
    // Squares count along the ranks, ten to each: e7 is 6 * 10 + 4 = 64 and j8 is 79, the last on
    // the board.
    EXPECT_EQ(captured([&] { print_bitboard_128(set); }),
              "+----------+\n|0000000001|\n|0000100000|\n|0000000000|\n|0000000000|\n|0000000000|\n"
              "|0000000000|\n|0000000000|\n|1000000000|\n+----------+\n");
    // Squares from 64 up come first; square 100 lies off the board.
    EXPECT_EQ(captured([&] { print_bitboard_squares_128(set); }), "e7 j8 a1 ");
    EXPECT_EQ(captured([] { print_bit_row_128(0x201); }), "1........1");
    const std::string diagram = captured([&] { print_board_diagram(b); });
    // Each of the ten squares takes two characters, and the newline makes 21 for a row.
    EXPECT_EQ(diagram.substr(0, 21), ". + . + . + . + . N \n");
    EXPECT_EQ(diagram.substr(diagram.size() - 21), "p . + . + . + . + . \n");
}
