/*
 * Creates a game record and checks that its checkmate score starts at -16000.
 */
#include <gtest/gtest.h>

#include "board/game.h"

using namespace vexlar;

TEST(GameRecord, NewGameDefaults) {
    game* g = create_game();
    EXPECT_EQ(g->rule_scores.checkmate_score, -16000);
    destroy_game(g);
}
