/*
 * Checks which squares the pieces inside a mask attack, and which empty squares they can move to
 * quietly, on the 64-bit and the 128-bit layout. Positions come from FEN text or from single
 * placed pieces, and results are compared as text. Several tests change one position step by step,
 * so the later expectations depend on the pieces placed before them.
 */
#include <gtest/gtest.h>

#include "board/attack_sets.h"
#include "board/fen.h"
#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

constexpr int white = 0, black = 1;

bitboard set64(std::initializer_list<const char*> list) { return squares<bitboard>(list); }

// The names come out rank by rank from the first, and by file within a rank, so expected texts
// must keep that order: "d7 e7 f7 d8 f8".
std::string attacks_64(const game* g, std::initializer_list<const char*> mask, int side) {
    return names(attack_set_64(g->board, set64(mask), side));
}

}  // namespace

TEST(AttackSets, MaskSelectsOwnPiecesOnly) {
    game* g = make_chess_pieces();
    parse_fen(g, "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1");
    // A mask square counts only when a piece of the given side stands on it: c4 and d5 are empty,
    // and e8 holds the black king, which white's call passes over.
    EXPECT_EQ(attacks_64(g, {"c4", "d5"}, white), "");
    EXPECT_EQ(attacks_64(g, {"e8"}, white), "");
    EXPECT_EQ(attacks_64(g, {"e8"}, black), "d7 e7 f7 d8 f8");
    // The rook defends its king and stops there.
    EXPECT_EQ(attacks_64(g, {"a1"}, white), "b1 c1 d1 e1 a2 a3 a4 a5 a6 a7 a8");
    EXPECT_EQ(attacks_64(g, {"e2"}, white), "d3 f3");
    EXPECT_EQ(attack_set_64(g->board, ~0ULL, white),
              attack_set_64(g->board, set64({"a1"}), white) | attack_set_64(g->board, set64({"e1"}), white) |
                  attack_set_64(g->board, set64({"e2"}), white));
    destroy_game(g);
}

TEST(AttackSets, SteppersAndLeapers) {
    // 0 stepping king, 1 two-step walker, 2 blockable two-leg leaper,
    // 3 side-dependent leaper, 4 the same leap with a slide
    game* g = make_game(8, 8,
                        {{"step N,NE,E,SE,S,SW,W,NW", "step N,NE,E,SE,S,SW,W,NW", 0, "K,k"},
                         {"step 2N", "step 2N", 0, "W,w"},
                         {"leap (0,1)+(1,1)", "leap (0,1)+(1,1)", 0, "H,h"},
                         {"aleap (0,1)", "aleap (0,1)", 0, "S,s"},
                         {"aleap (0,1)", "aleap (0,1)", 0, "T,t"}});
    // Added to the stored descriptor after the set-up, so that type 4 differs from type 3 by the
    // slide alone.
    g->piece_set.capture_descriptor[4] |= slide_h;
    place(g, white, 0, "h4");
    // From the h-file nothing may wrap round to the a-file, which leaves five of the eight steps.
    EXPECT_EQ(attacks_64(g, {"h4"}, white), "g3 h3 g4 g5 h5");

    clear_board(g->board);
    place(g, white, 1, "e2");
    EXPECT_EQ(attacks_64(g, {"e2"}, white), "e3 e4");
    place(g, black, 0, "e3");
    EXPECT_EQ(attacks_64(g, {"e2"}, white), "e3");

    clear_board(g->board);
    place(g, white, 2, "e4");
    place(g, white, 1, "e5");
    // Each first leg is attacked itself, and an empty one opens two squares beyond: e3 leads to d2
    // and f2, d4 to c3 and c5, f4 to g3 and g5. The walker on e5 is attacked but closes d6 and f6.
    EXPECT_EQ(attacks_64(g, {"e4"}, white), "d2 f2 c3 e3 g3 d4 f4 c5 e5 g5");

    clear_board(g->board);
    place(g, black, 3, "e4");
    EXPECT_EQ(attacks_64(g, {"e4"}, black), "e3");
    place(g, black, 4, "b7");
    // With a slide the leap comes from the common table: forward for white.
    EXPECT_EQ(attacks_64(g, {"b7"}, black), "a7 c7 d7 e7 f7 g7 h7 b8");
    destroy_game(g);
}

TEST(AttackSets, CannonOnTheLargeLayout) {
    game* g = make_game(9, 10, {{"slide (H,V)", "hop (H,V)", 0, "C,c"}, {"slide (H)", "slide (H)", 0, "R,r"}});
    place(g, white, 0, "e1");
    const large_bitboard cannon = squares<large_bitboard>({"e1"});
    EXPECT_EQ(names(attack_set_128(g->board, cannon, white)), "");
    place(g, white, 1, "e4");
    place(g, black, 1, "e8");
    // The piece on e4 is the screen; the attack starts behind it and ends on the next occupied
    // square, e8, which is included.
    EXPECT_EQ(names(attack_set_128(g->board, cannon, white)), "e5 e6 e7 e8");
    place(g, black, 1, "b1");
    EXPECT_EQ(names(attack_set_128(g->board, cannon, white)), "a1 e5 e6 e7 e8");
    destroy_game(g);
}

TEST(AttackSets, LargeResultStaysOnTheBoard) {
    game* g = make_chess_pieces(10, 8);
    parse_fen(g, "rnbqkbnrrr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKBNRRR w - - 0 1");
    const large_bitboard all = attack_set_128(g->board, board_mask_128, white) |
                               attack_set_128(g->board, board_mask_128, black);
    EXPECT_EQ(all & ~board_mask_128, 0);
    // On the last file the capture to the right would leave the board and must not reappear on the
    // a-file.
    EXPECT_EQ(names(attack_set_128(g->board, squares<large_bitboard>({"j2"}), white)), "i3");
    EXPECT_EQ(names(attack_set_128(g->board, squares<large_bitboard>({"g1"}), white)), "e2 i2 f3 h3");
    destroy_game(g);
}

TEST(QuietTargets, PawnsStepAndDoubleStep) {
    game* g = make_chess_pieces();
    struct row {
        const char* fen;
        const char* mask;
        int side;
        const char* targets;
    };
    const row rows[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2", white, "e3 e4"},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2", white, ""},
        {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2", white, "e3"},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3", white, "e4"},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7", black, "e5 e6"},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "a1", white, "c2 b3"},
        {"4k3/8/8/8/8/1p6/8/N3K3 w - - 0 1", "a1", white, "c2"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", white, "b1 c1 d1 a2 a3 a4 a5 a6 a7 a8"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1", white, "d1 f1 d2 e2 f2"},
    };
    for (const row& r : rows) {
        parse_fen(g, r.fen);
        // Quiet targets are empty squares only, so the pawn on b3 takes that square from the
        // knight. A blocked e3 stops the pawn's double step as well, while a piece on e4 leaves
        // the single step.
        EXPECT_EQ(names(quiet_move_targets_64(g->board, set64({r.mask}), r.side)), r.targets) << r.fen;
    }
    EXPECT_EQ(quiet_move_targets_64(g->board, set64({"e8"}), white), 0u);
    destroy_game(g);
}

TEST(QuietTargets, NeverOnExcludedSquares) {
    game* g = make_chess_pieces();
    parse_fen(g, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    exclude_square(g, sq("a5"));
    // An excluded square is no target but does not block either: the rook still reaches a6 to a8
    // behind it.
    EXPECT_EQ(names(quiet_move_targets_64(g->board, set64({"a1"}), white)), "b1 c1 d1 a2 a3 a4 a6 a7 a8");
    EXPECT_EQ(has_bit(attack_set_64(g->board, set64({"a1"}), white), sq("a5")), false);
    destroy_game(g);
}
