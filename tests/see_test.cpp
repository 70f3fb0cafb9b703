#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "placement.h"
#include "search/see.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Fixture types 0 N, 1 B, 2 R, 3 Q, 4 K, 5 P, 6 p, and a side-dependent
// leaper added here: 7 S, Makruk's silver (forward and the four diagonals).
constexpr int N = 0, B = 1, R = 2, Q = 3, P = 5, p = 6, S = 7;

game* make_exchange_game(int files) {
    game* g = make_chess_pieces(files, 8);
    const movement_descriptor silver = parse_leap("aleap (0,1)|(1,1)|(1,-1)|(-1,-1)|(-1,1)");
    add_piece_type(g, silver, silver, 0, 0, "", "Silver", "S,s", "S");
    set_piece_value(g, "S", 200);
    sort_piece_types_by_value(g);
    build_super_piece_reach();
    return g;
}

struct exchange_case {
    const char* name;
    const char* pieces;
    int side;  // to move
    // The move: mover type, from, victim type (-1 none), to, arriving type;
    // a from square of "" makes it a drop.
    int mover;
    const char* from;
    int victim;
    const char* to;
    int arriving;
    i32 expected;
};

move build_move(const exchange_case& c) {
    if (!*c.from) return make_drop(c.mover, c.side, sq(c.to));
    if (c.victim < 0) return make_promotion(c.mover, c.side, sq(c.from), sq(c.to), c.arriving);
    return make_capture(c.mover, c.side, sq(c.from), c.victim, sq(c.to), sq(c.to), c.arriving);
}

// Values: N 320, B 325, R 500, Q 950, P 100, S 200, K 0.
const exchange_case cases[] = {
    {"undefended piece", "Kh1 kh8 Rd1 nd5", 0, R, "d1", N, "d5", R, 320},
    // The early answer: the victim is worth more than the pawn, so the
    // defending pawn is never looked at.
    {"pawn takes defended knight", "Kh1 kh8 Pe4 nd5 pe6", 0, P, "e4", N, "d5", P, 320},
    {"pawn takes defended rook", "Kh1 kh8 Pe4 rd5 pe6", 0, P, "e4", R, "d5", P, 500},
    {"promotion into an attacked square", "Ke1 kh8 Pe7 ra8", 0, P, "e7", -1, "e8", Q, 850},
    {"queen takes pawn defended by pawn", "Kh1 kh8 Qd1 pd5 pe6", 0, Q, "d1", p, "d5", Q, -850},
    // Q x R would win the rook but lose the queen to Ra5: black stops.
    {"recapture that loses is not made", "Kh1 kh8 Rd1 Ra5 pd5 qd8", 0, R, "d1", p, "d5", R, 100},
    // N before Q: N x R, B x N, Q x B.
    {"cheapest recapture first", "Kh1 kh8 Rd1 Ba2 pd5 nf6 qd8", 0, R, "d1", p, "d5", R, -400},
    // Q x R, B x Q, K x B: the king, worth 0, comes last.
    {"royal recaptures last", "Kh1 Rd1 Ba2 pd5 ke6 qd8", 0, R, "d1", p, "d5", R, 100},
    // The rook on d1 stands behind the one on d3 and is not counted.
    {"x-ray behind a rook not counted", "Kh1 kh8 Nb4 Rd3 Rd1 pd5 nf6 bc6", 0, N, "b4", p, "d5", N, -220},
    {"black pawn guards south-east", "Kh1 kh8 Qe1 ne5 pd6", 0, Q, "e1", N, "e5", Q, -630},
    {"black pawn does not guard north-east", "Kh1 kh8 Qe1 ne5 pd4", 0, Q, "e1", N, "e5", Q, 320},
    {"white pawn guards north-east", "Kh1 kh8 qe8 Ne4 Pd3", 1, Q, "e8", N, "e4", Q, -630},
    {"black silver guards straight south", "Kh1 kh8 Qa1 ne5 se6", 0, Q, "a1", N, "e5", Q, -630},
    {"black silver does not guard straight north", "Kh1 kh8 Qa1 ne5 se4", 0, Q, "a1", N, "e5", Q, 320},
    {"white silver guards straight north", "Kh1 kh8 qa8 Nd5 Sd4", 1, Q, "a8", N, "d5", Q, -630},
    {"drop on a safe square", "Kh1 kh8", 0, N, "", -1, "e5", N, 320},
    {"drop on a square a pawn attacks", "Kh1 kh8 pd6", 0, N, "", -1, "e5", N, 0},
    {"drop that the pawn should take", "Kh1 kh8 pd6 Pd4", 0, N, "", -1, "e5", N, 100},
};

}  // namespace

TEST(StaticExchange, TextbookCapturesOnBothLayouts) {
    for (int files : {8, 10}) {
        game* g = make_exchange_game(files);
        for (const exchange_case& c : cases) {
            place_pieces(g, c.pieces, c.side);
            const board before = g->board;
            EXPECT_EQ(evaluate_static_exchange(g->board, build_move(c)), c.expected)
                << c.name << ", " << files << " files";
            EXPECT_EQ(std::memcmp(&before, &g->board, sizeof before), 0) << c.name;
        }
        destroy_game(g);
    }
}

TEST(StaticExchange, LightMakeMovesPiecesOnly) {
    game* g = make_exchange_game(10);
    place_pieces(g, "Kh1 kh8 Rd1 nd5");
    board copy = g->board;
    copy.position_key = 77;
    copy.material[0] = 5;
    const move m = make_capture(R, 0, sq("d1"), N, sq("d5"), sq("d5"), R);
    make_move_on_copy_128(copy, m);
    EXPECT_EQ(copy.side_to_move, 1);
    EXPECT_EQ(copy.square_piece[sq("d5")], R);
    EXPECT_TRUE(has_bit(copy.side_set[0].large, sq("d5")));
    EXPECT_FALSE(has_bit(copy.side_set[1].large, sq("d5")));
    EXPECT_FALSE(has_bit(copy.side_set[0].large, sq("d1")));
    EXPECT_FALSE(has_bit(copy.type_set[N].large, sq("d5")));
    EXPECT_EQ(copy.position_key, 77u);
    EXPECT_EQ(copy.material[0], 5);
    make_move_on_copy_128(copy, m | move_keeps_side);
    EXPECT_EQ(copy.side_to_move, 1);
    destroy_game(g);
}
