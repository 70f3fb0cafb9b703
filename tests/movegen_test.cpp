// The order and shapes of generated moves, which the search and the move
// list of the front end rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/movegen.h"
#include "variant_checks.h"
#include "variants/setups.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// The pseudo-legal moves of the side to move, in generation order, as long
// algebraic texts.
std::vector<std::string> generated(game* g, bool tactical = false) {
    move_list list;
    if (tactical) generate_tactical_moves(list, g->board, g->board.side_to_move);
    else generate_moves(list, g->board, g->board.side_to_move);
    std::vector<std::string> texts;
    char text[256];
    for (int i = 0; i < list.count; ++i) texts.push_back(format_move_long_algebraic(list.moves[i], text));
    return texts;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += (all.empty() ? "" : ",") + t;
    return all;
}

}  // namespace

TEST(MoveGeneration, OrthodoxStartListsTypesByTheirFirstPieceThenStepsByDistance) {
    game_ptr g = start_setup(setup_chess);
    EXPECT_EQ(joined(generated(g.get())),
              "Nb1-a3,Nb1-c3,Ng1-f3,Ng1-h3, a2-a3, b2-b3, c2-c3, d2-d3, e2-e3, f2-f3, g2-g3, h2-h3,"
              " a2-a4, b2-b4, c2-c4, d2-d4, e2-e4, f2-f4, g2-g4, h2-h4");
}

TEST(MoveGeneration, LargeBoardsScanTheHighHalfFirst) {
    // A rook on square 70 (a8 on 10 files) and a knight on d1: the rook's
    // moves come first although d1 has the lower number.
    game_ptr g = start_setup(setup_capablanca_chess);
    set_position(g.get(), "R9/10/10/10/10/10/10/3N5k w - - 0 1");
    const std::vector<std::string> moves = generated(g.get());
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front().substr(0, 3), "Ra8");
    EXPECT_EQ(moves.back().substr(0, 3), "Nd1");
}

TEST(MoveGeneration, PromotionsComeInTypeOrderThenThePlainMoveWhereOptional) {
    game_ptr g = start_setup(setup_grand_chess);
    // A white pawn stepping to rank 8 of 10 may promote or stay a pawn; the
    // Queen is missing from the choices while white still has one.
    set_position(g.get(), "k9/10/10/4P5/10/10/10/10/10/Q3K5 w - - 0 1");
    std::vector<std::string> pawn_moves;
    for (const std::string& m : generated(g.get()))
        if (m[0] == ' ') pawn_moves.push_back(m);
    EXPECT_EQ(joined(pawn_moves), " e7-e8N, e7-e8B, e7-e8R, e7-e8C, e7-e8M, e7-e8");
}

TEST(MoveGeneration, TacticalMovesAreCapturesAndPromotionsWithoutEnPassant) {
    game_ptr g = start_setup(setup_chess);
    // White can take d5 en passant, capture on f6 and promote on b8.
    set_position(g.get(), "4k3/1P6/5n2/3pP3/8/8/8/4K3 w - d6 0 1");
    const std::string all = joined(generated(g.get()));
    EXPECT_NE(all.find("e5xd6"), std::string::npos);
    EXPECT_EQ(joined(generated(g.get(), true)), " e5xf6, b7-b8N, b7-b8B, b7-b8R, b7-b8Q");
}

TEST(MoveGeneration, DoubleStepsNeedBothSquaresEmpty) {
    game_ptr g = start_setup(setup_chess);
    const struct {
        const char* fen;
        const char* e_pawn_moves;
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", " e2-e3, e2-e4"},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", ""},
        {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", " e2-e3"},
    };
    for (const auto& c : cases) {
        set_position(g.get(), c.fen);
        std::vector<std::string> pawn;
        for (const std::string& m : generated(g.get()))
            if (m.rfind(" e2", 0) == 0) pawn.push_back(m);
        EXPECT_EQ(joined(pawn), c.e_pawn_moves) << c.fen;
    }
}

TEST(MoveGeneration, DropsFirstWhileAnythingIsInHand) {
    game_ptr g = start_setup(setup_burmese_chess);
    // A piece in hand with no square to go to still stops every board move.
    set_position(g.get(), "8/8/4pppp/pppp4/4PPPP/PPPPPPPP/PPPPPPPP/8[Nk] w - - 0 1");
    EXPECT_TRUE(generated(g.get()).empty());
    set_position(g.get(), "8/8/4pppp/pppp4/4PPPP/PPPP4/8/4K3[k] w - - 0 1");
    EXPECT_FALSE(generated(g.get()).empty());
}

TEST(MoveGeneration, InCheckOnlyMovesIntoTheRoyalReachAreListed) {
    game_ptr g = start_setup(setup_chess);
    // The rook on e8 checks the king on e1; a2 is on no queen or knight line
    // of e1, a5 is on its diagonal.
    set_position(g.get(), "4r2k/8/8/8/8/8/8/R3K3 w - - 0 1");
    g->board.in_check = 1;
    const std::string restricted = joined(generated(g.get()));
    EXPECT_EQ(restricted.find("Ra1-a2"), std::string::npos);
    EXPECT_NE(restricted.find("Ra1-a5"), std::string::npos);
    g->board.in_check = 0;
    EXPECT_NE(joined(generated(g.get())).find("Ra1-a2"), std::string::npos);
}
