/*
 * Tests is_in_check by setting up small positions and comparing its answer with the expected one.
 * Each test builds a game whose piece types come from move and capture descriptors, then passes a
 * table of positions to expect_cases, which clears the board and places the pieces of each row in
 * turn. Piece types are indexes into the list given to make_game, so a table makes sense only with
 * the game built beside it. Rule flags are set on the game between tables and hold for every row
 * of the next one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/check.h"
#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// The type is a position in the make_game list, so the same number means different pieces in
// different tests: 1 is a rook in the first test and a cannon in the xiangqi one.
struct placed {
    int side;
    int type;
    const char* square;
};

// The side is the one whose royal pieces are tested, whichever side is to move. A row may hold
// several royal pieces of that side, or none.
struct check_case {
    const char* what;
    std::vector<placed> pieces;
    int side;
    bool in_check;
};

void expect_cases(game* g, const std::vector<check_case>& cases) {
    for (const check_case& c : cases) {
        // Only the pieces may go here. The xiangqi test sets rule_taboo once and relies on it
        // through a whole table, so clearing the board must leave the rule flags standing.
        clear_board(g->board);
        for (const placed& p : c.pieces) place(g, p.side, p.type, p.square);
        EXPECT_EQ(is_in_check(g, c.side), c.in_check) << c.what;
    }
}

constexpr int white = 0, black = 1;

}  // namespace

// A side is in check only when all its royal pieces are attacked, and a side without one is never
// in check. Type 2 moves exactly like the king but lacks flag_royal, so attacking it does not
// count.
TEST(Check, RoyalPiecesOnEightByEight) {
    // 0 royal king, 1 rook, 2 non-royal king
    game* g = make_game(8, 8,
                        {{"leap (0,1)|(1,1)", "leap (0,1)|(1,1)", flag_royal, "K,k"},
                         {"slide (H,V)", "slide (H,V)", 0, "R,r"},
                         {"leap (0,1)|(1,1)", "leap (0,1)|(1,1)", 0, "M,m"}});
    // With royals on e1 and h4, the rook on e8 reaches only e1, so the answer is false. Adding a
    // rook on a4, which sees h4 along the empty fourth rank, makes it true.
    expect_cases(g, {
        {"rook on the king's file", {{white, 0, "e1"}, {black, 1, "e8"}}, white, true},
        {"rook blocked", {{white, 0, "e1"}, {black, 1, "e8"}, {white, 1, "e4"}}, white, false},
        {"own rook does not check", {{white, 0, "e1"}, {white, 1, "e8"}}, white, false},
        {"one of two royals attacked", {{white, 0, "e1"}, {white, 0, "h4"}, {black, 1, "e8"}}, white, false},
        {"both royals attacked",
         {{white, 0, "e1"}, {white, 0, "h4"}, {black, 1, "e8"}, {black, 1, "a4"}},
         white,
         true},
        {"no royal piece", {{white, 2, "e1"}, {black, 1, "e8"}}, white, false},
        {"adjacent kings", {{white, 0, "e1"}, {black, 0, "e2"}}, black, true},
        {"king two squares away", {{white, 0, "e1"}, {black, 0, "e3"}}, black, false},
    });
    // The taboo rule does not enter the test on this layout.
    set_rule_flags(g, rule_taboo);
    expect_cases(g, {{"facing kings on 8x8", {{white, 0, "e1"}, {black, 0, "e8"}}, white, false}});
    destroy_game(g);
}

// The two pawn types have separate step and capture descriptors, and each has a letter for one
// side only: type 1 is the white pawn, type 2 the black one. A pawn's quiet step must not count as
// an attack.
TEST(Check, PawnsCaptureOnlyForwardDiagonally) {
    game* g = make_game(8, 8,
                        {{"leap (0,1)|(1,1)", "leap (0,1)|(1,1)", flag_royal, "K,k"},
                         {"step N", "step NE, NW", 0, "P"},
                         {"step S", "step SE, SW", 0, ",p"}});
    // A white pawn on e4 attacks d5 and f5, but neither e5 in front of it nor d3 behind it. A
    // black pawn on e4 attacks d3 and not d5.
    expect_cases(g, {
        {"king straight ahead of a white pawn", {{black, 0, "e5"}, {white, 1, "e4"}}, black, false},
        {"king on the left diagonal", {{black, 0, "d5"}, {white, 1, "e4"}}, black, true},
        {"king on the right diagonal", {{black, 0, "f5"}, {white, 1, "e4"}}, black, true},
        {"king behind a white pawn", {{black, 0, "d3"}, {white, 1, "e4"}}, black, false},
        {"white pawn on the a-file does not wrap", {{black, 0, "h4"}, {white, 1, "a3"}}, black, false},
        {"black pawn captures downward", {{white, 0, "d3"}, {black, 2, "e4"}}, white, true},
        {"black pawn does not capture upward", {{white, 0, "d5"}, {black, 2, "e4"}}, white, false},
    });
    destroy_game(g);
}

TEST(Check, LeapsComeFromTheMoveDescriptor) {
    // The capture descriptor names the ferz table, but only its leaper bit counts.
    game* g = make_game(8, 8,
                        {{"leap (0,1)|(1,1)", "leap (0,1)|(1,1)", flag_royal, "K,k"},
                         {"leap (2,1)", "leap (1,1)", 0, "N,n"},
                         {"leap (2,1)", "slide (D)", 0, "B,b"}});
    // Seen from e4, c3 lies two files and one rank away and d3 one of each, so type 1 checks on c3
    // but not on d3. Type 2 reaches b1 through the empty squares d3 and c2.
    expect_cases(g, {
        {"knight distance", {{white, 0, "c3"}, {black, 1, "e4"}}, white, true},
        {"ferz distance", {{white, 0, "d3"}, {black, 1, "e4"}}, white, false},
        {"no leaper bit: the move leap never captures", {{white, 0, "c3"}, {black, 2, "e4"}}, white, false},
        {"its diagonal slide does", {{white, 0, "b1"}, {black, 2, "e4"}}, white, true},
    });
    destroy_game(g);
}

TEST(Check, XiangqiOnNineByTen) {
    // 0 general, 1 cannon, 2 horse, 3 chariot, 4 soldier (side-dependent)
    game* g = make_game(9, 10,
                        {{"leap (0,1)", "leap (0,1)", flag_royal, "K,k"},
                         {"slide (H,V)", "hop (H,V)", 0, "C,c"},
                         {"leap ((0,1)+(1,1))&(2,1)", "leap ((0,1)+(1,1))&(2,1)", 0, "H,h"},
                         {"slide (H,V)", "slide (H,V)", 0, "R,r"},
                         {"aleap (0,1)|(-1,0)|(1,0)", "aleap (0,1)|(-1,0)|(1,0)", 0, "P,p"}});
    set_rule_flags(g, rule_taboo);
    // Because the facing rule is on for the whole table, rows about other pieces keep the generals
    // on different files, so the piece named decides the result. A horse's leg is the square
    // beside the horse, not beside the general: from e5 it needs e6 free to reach d7 and e4 free
    // to reach d3.
    expect_cases(g, {
        {"facing generals: white", {{white, 0, "e1"}, {black, 0, "e10"}}, white, true},
        {"facing generals: black", {{white, 0, "e1"}, {black, 0, "e10"}}, black, true},
        {"a piece between", {{white, 0, "e1"}, {black, 0, "e10"}, {white, 3, "e5"}}, white, false},
        {"a piece between: black", {{white, 0, "e1"}, {black, 0, "e10"}, {black, 3, "e9"}}, black, false},
        {"generals on different files", {{white, 0, "e1"}, {black, 0, "d10"}}, white, false},

        {"cannon without a screen", {{white, 0, "e1"}, {black, 0, "d10"}, {black, 1, "e9"}}, white, false},
        {"cannon over one screen",
         {{white, 0, "e1"}, {black, 0, "d10"}, {black, 1, "e9"}, {white, 3, "e5"}},
         white,
         true},
        {"cannon over two screens",
         {{white, 0, "e1"}, {black, 0, "d10"}, {black, 1, "e9"}, {white, 3, "e5"}, {white, 3, "e3"}},
         white,
         false},
        {"cannon along the rank over one screen",
         {{white, 0, "a2"}, {black, 0, "d10"}, {black, 1, "i2"}, {white, 3, "e2"}},
         white,
         true},

        {"horse with its leg free", {{white, 0, "d7"}, {black, 0, "a10"}, {black, 2, "e5"}}, white, true},
        {"horse with its leg blocked",
         {{white, 0, "d7"}, {black, 0, "a10"}, {black, 2, "e5"}, {white, 3, "e6"}},
         white,
         false},
        {"blocked horse still checks the other way",
         {{white, 0, "d3"}, {black, 0, "a10"}, {black, 2, "e5"}, {white, 3, "e6"}},
         white,
         true},
        {"horse leg blocked towards d3",
         {{white, 0, "d3"}, {black, 0, "a10"}, {black, 2, "e5"}, {black, 3, "e4"}},
         white,
         false},

        {"black soldier attacks downward", {{white, 0, "e4"}, {black, 0, "a10"}, {black, 4, "e5"}}, white, true},
        {"black soldier attacks sideways", {{white, 0, "f5"}, {black, 0, "a10"}, {black, 4, "e5"}}, white, true},
        {"black soldier never attacks backward",
         {{white, 0, "e6"}, {black, 0, "a10"}, {black, 4, "e5"}},
         white,
         false},
        {"white soldier attacks upward", {{black, 0, "e6"}, {white, 0, "a1"}, {white, 4, "e5"}}, black, true},

        // Only the first opposing royal piece in the large scan order (squares
        // 64 and up first) is tested for facing: a9 is square 72, e3 square 21.
        {"facing general found first", {{white, 0, "e5"}, {black, 0, "e3"}}, white, true},
        {"facing general after another in scan order",
         {{white, 0, "e5"}, {black, 0, "e3"}, {black, 0, "a9"}},
         white,
         false},
    });
    clear_rule_flags(g, rule_taboo);
    // This is the first position of the table above with only the flag taken away, which shows
    // that the check there came from the facing rule alone.
    expect_cases(g, {{"facing generals without the rule", {{white, 0, "e1"}, {black, 0, "e10"}}, white, false}});
    destroy_game(g);
}

// Each queen attacks one royal along its rank, j7 the one on f7 and j1 the one on a1, so the
// answer is true only when the results for both words are combined. The diagonal from a1 to h8
// changes words on its way, between f6 (square 55) and g7 (square 66).
TEST(Check, TwoRoyalsAcrossBothWordsOfTheLargeLayout) {
    game* g = make_game(10, 8,
                        {{"leap (0,1)|(1,1)", "leap (0,1)|(1,1)", flag_royal, "K,k"},
                         {"slide (H,V,D,A)", "slide (H,V,D,A)", 0, "Q,q"}});
    // f7 is square 65, in the high word; a1 square 0.
    expect_cases(g, {
        {"only the high royal attacked", {{white, 0, "f7"}, {white, 0, "a1"}, {black, 1, "j7"}}, white, false},
        {"only the low royal attacked", {{white, 0, "f7"}, {white, 0, "a1"}, {black, 1, "j1"}}, white, false},
        {"both attacked", {{white, 0, "f7"}, {white, 0, "a1"}, {black, 1, "j7"}, {black, 1, "j1"}}, white, true},
        {"queen on the long diagonal", {{white, 0, "h8"}, {black, 1, "a1"}}, white, true},
    });
    destroy_game(g);
}
