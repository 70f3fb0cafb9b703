#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/move_text.h"
#include "variant_checks.h"
#include "variants/setups.h"

using namespace vexlar;
using namespace vexlar::testing;

// Both writers name the new type of every move that changes the mover's
// type, also when the pawn becomes the type it takes.
TEST(MoveText, PromotionLetterWheneverTheMoverChangesType) {
    game_ptr g = start_setup(setup_chess);
    parse_fen(g.get(), "4k3/8/8/8/8/8/3p4/2B1K3 b - - 0 1");
    move_list list{};
    generate_moves(list, g->board, g->board.side_to_move);
    std::string long_texts, short_texts;
    char text[256];
    for (int i = 0; i < list.count; ++i) {
        if (move_to_square(list.moves[i]) != sq("c1")) continue;
        long_texts += format_move_long_algebraic(list.moves[i], text);
        long_texts += ' ';
        short_texts += format_move_san(&g->board, list.moves[i], text);
        short_texts += ' ';
    }
    EXPECT_EQ(long_texts, " d2xc1N  d2xc1B  d2xc1R  d2xc1Q ");
    EXPECT_EQ(short_texts, "d2xc1N d2xc1B d2xc1R d2xc1Q ");
}
