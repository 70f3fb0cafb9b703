#include <gtest/gtest.h>

#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/move_text.h"
#include "fixtures.h"
#include "variant_checks.h"
#include "variants/setups.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

constexpr int king_type = 4, rook_type = 2;

template <class S>
std::vector<move> castlings(const game* g, int side, S to_mask = ~S{0}) {
    move_list list{};
    const board& b = g->board;
    const S kings = slot<S>(b.type_set[king_type]) & slot<S>(b.side_set[side]);
    generate_castling<S>(list, b, kings, side, to_mask);
    return std::vector<move>(list.moves, list.moves + list.count);
}

const move white_short = make_castling(king_type, 0, 4, rook_type, 7, 6, 5);
const move white_long = make_castling(king_type, 0, 4, rook_type, 0, 2, 3);
const move black_short = make_castling(king_type, 1, 60, rook_type, 63, 62, 61);
const move black_long = make_castling(king_type, 1, 60, rook_type, 56, 58, 59);

}  // namespace

TEST(Castling, ChessPositions) {
    struct row {
        const char* fen;
        int side;
        std::vector<move> expected;
    };
    const row rows[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, {white_short, white_long}},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 1, {black_short, black_long}},
        // A bishop on f1's diagonal forbids the king side only.
        {"4k3/8/8/1b6/8/8/8/R3K2R w KQ - 0 1", 0, {white_long}},
        // The partner's square need not be safe.
        {"b3k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, {white_short, white_long}},
        // b1 must be empty but need not be safe.
        {"4k3/8/8/8/8/8/b7/R3K2R w KQ - 0 1", 0, {white_short, white_long}},
        {"4k3/8/8/8/5b2/8/8/R3K2R w KQ - 0 1", 0, {white_short}},
        // A pawn attacks the empty squares d1 and f1.
        {"4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", 0, {}},
        // In check: neither.
        {"4k3/8/8/4r3/8/8/8/R3K2R w KQ - 0 1", 0, {}},
        // A knight checks from the knight's distance.
        {"4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", 0, {}},
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", 0, {white_long}},
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", 0, {white_short}},
        // The rook that moved and came back has no right any more.
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", 0, {white_long}},
        {"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", 0, {white_short}},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 0, {}},
    };
    game* g = make_chess_pieces();
    for (const row& r : rows) {
        parse_fen(g, r.fen);
        EXPECT_EQ(castlings<bitboard>(g, r.side), r.expected) << r.fen;
    }
    destroy_game(g);
}

TEST(Castling, EmptySquaresMustMeetTheTargetMask) {
    game* g = make_chess_pieces();
    parse_fen(g, "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    EXPECT_TRUE(castlings<bitboard>(g, 0, 0).empty());
    EXPECT_EQ(castlings<bitboard>(g, 0, squares<bitboard>({"f1"})), std::vector<move>{white_short});
    EXPECT_EQ(castlings<bitboard>(g, 0, squares<bitboard>({"b1"})), std::vector<move>{white_long});
    destroy_game(g);
}

TEST(Castling, LargeBoardCastlesOnlyWhenDefined) {
    game* g = make_chess_pieces(10, 8);
    parse_fen(g, "r4k3r/10/10/10/10/10/10/R4K3R w - - 0 1");
    slot<large_bitboard>(g->board.unmoved_set) = squares<large_bitboard>({"a1", "f1", "j1", "a8", "f8", "j8"});
    EXPECT_TRUE(castlings<large_bitboard>(g, 0).empty());

    define_castling(0, sq("f1"), sq("i1"), sq("j1"));
    define_castling(0, sq("f1"), sq("c1"), sq("a1"));
    define_castling(1, sq("f8"), sq("i8"), sq("j8"));
    const move short_10 = make_castling(king_type, 0, sq("f1"), rook_type, sq("j1"), sq("i1"), sq("h1"));
    const move long_10 = make_castling(king_type, 0, sq("f1"), rook_type, sq("a1"), sq("c1"), sq("d1"));
    EXPECT_EQ(castlings<large_bitboard>(g, 0), (std::vector<move>{short_10, long_10}));
    const move black_10 = make_castling(king_type, 1, sq("f8"), rook_type, sq("j8"), sq("i8"), sq("h8"));
    EXPECT_EQ(castlings<large_bitboard>(g, 1), std::vector<move>{black_10});

    // A rook on the h-file attacks h1, which the king passes.
    parse_fen(g, "r4k3r/7r2/10/10/10/10/10/R4K3R w - - 0 1");
    slot<large_bitboard>(g->board.unmoved_set) = squares<large_bitboard>({"a1", "f1", "j1"});
    EXPECT_EQ(castlings<large_bitboard>(g, 0), std::vector<move>{long_10});
    destroy_game(g);
}

TEST(CaptureTargets, LinesStopAtExtraSquaresAndLeapsIgnoreThem) {
    game* g = make_chess_pieces();
    parse_fen(g, "4k3/8/8/8/8/8/1N6/R3K3 w - - 0 1");
    const board& b = g->board;
    EXPECT_EQ(capture_targets_64(b, 0, 0, 0), 0u);
    const bitboard rook = squares<bitboard>({"a1"});
    // Slider captures are the first occupied square on each line only.
    EXPECT_EQ(names(capture_targets_64(b, 0, rook, 0)), "e1");
    EXPECT_EQ(names(capture_targets_64(b, squares<bitboard>({"c1", "a5"}), rook, 0)), "c1 a5");
    const bitboard knight = squares<bitboard>({"b2"});
    EXPECT_EQ(names(capture_targets_64(b, 0, knight, 0)), "d1 d3 a4 c4");
    // Pieces of the other side inside the mask do not count.
    EXPECT_EQ(capture_targets_64(b, 0, squares<bitboard>({"e8"}), 0), 0u);
    destroy_game(g);
}

TEST(CaptureTargets, SteppersCountEveryReachedSquare) {
    game* g = make_game(8, 8, {{"step 2N", "step 2N", 0, "W,w"}, {"slide (H)", "slide (H)", 0, "R,r"}});
    place(g, 0, 0, "e2");
    place(g, 0, 1, "e4");
    const bitboard walker = squares<bitboard>({"e2"});
    EXPECT_EQ(names(capture_targets_64(g->board, 0, walker, 0)), "e3 e4");
    EXPECT_EQ(names(capture_targets_64(g->board, squares<bitboard>({"e3"}), walker, 0)), "e3");
    destroy_game(g);
}

// A castling right that the text grants stands only with the side's king on
// its start square and a piece of the variant's partner type of its own on
// the named square; the other rights go, whatever the letters say.
TEST(Castling, RightsFromATextNeedTheKingAtHomeAndAnOwnPartner) {
    struct row {
        game* (*setup)();
        const char* fen;
        const char* castlings;
    } const rows[] = {
        {setup_chess, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O"},
        {setup_chess, "4k3/8/8/8/8/8/8/4K2n w K - 0 1", ""},
        {setup_chess, "4k3/8/8/8/8/8/8/4K2n w H - 0 1", ""},
        {setup_chess, "4k3/8/8/8/8/8/8/4K2N w K - 0 1", ""},
        {setup_chess, "4k3/8/8/8/8/8/8/4K2N w H - 0 1", ""},
        // Without a castling field every piece keeps its first-move status.
        {setup_chess, "4k3/8/8/8/8/8/8/4K2n w 0 1", ""},
        {setup_chess, "4k3/8/8/8/8/8/8/R3K2R w 0 1", "O-O O-O-O"},
        // The rook is the partner, the knight is not: only the king side.
        {setup_chess, "4k3/8/8/8/8/8/8/N3K2R w KQ - 0 1", "O-O"},
        {setup_chess, "r3k2b/8/8/8/8/8/8/4K3 b kq - 0 1", "O-O-O"},
        // King and rook swapped: no castling either way.
        {setup_chess, "4k3/8/8/8/8/8/8/4R2K w K - 0 1", ""},
        {setup_chess, "1r2k3/8/8/8/8/8/8/4K3 b b - 0 1", "O-O-O"},
        {setup_chess, "1n2k3/8/8/8/8/8/8/4K3 b b - 0 1", ""},
        // The royal knight castles with the rook in knightmate.
        {setup_knightmate, "4n3/8/8/8/8/8/8/4N2R w K - 0 1", "O-O"},
        {setup_knightmate, "4n3/8/8/8/8/8/8/4N2K w K - 0 1", ""},
        {setup_capablanca_chess, "5k4/10/10/10/10/10/10/5K3R w K - 0 1", "O-O"},
        {setup_capablanca_chess, "5k4/10/10/10/10/10/10/5K3r w K - 0 1", ""},
        {setup_capablanca_chess, "5k4/10/10/10/10/10/10/5K3R w J - 0 1", "O-O"},
        // A king off its back rank never castles, by letter or by file.
        {setup_capablanca_chess, "5k4/10/10/10/5K4/10/10/9R w J - 0 1", ""},
        {setup_capablanca_chess, "5k4/10/10/10/5K4/10/10/R8R w KQ - 0 1", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        game_ptr g = start_setup(r.setup);
        parse_fen(g.get(), r.fen);
        move_list list{};
        generate_moves(list, g->board, g->board.side_to_move);
        std::string texts;
        for (int i = 0; i < list.count; ++i) {
            if (!is_castling_shape(list.moves[i])) continue;
            if (!texts.empty()) texts += ' ';
            texts += format_move_long_algebraic(list.moves[i], nullptr);
        }
        EXPECT_EQ(texts, r.castlings);
        EXPECT_TRUE(position_is_consistent(*g));
    }
}

namespace {

// The side to move's castlings, as the move list prints them.
std::string castling_texts(game* g) {
    move_list list{};
    generate_moves(list, g->board, g->board.side_to_move);
    std::string texts;
    for (int i = 0; i < list.count; ++i) {
        if (!is_castling_shape(list.moves[i])) continue;
        if (!texts.empty()) texts += ' ';
        texts += format_move_long_algebraic(list.moves[i], nullptr);
    }
    return texts;
}

}  // namespace

// Shuffled arrays castle by the rule of Chess960: every square the king or
// its rook crosses or lands on is empty but for the two, the king is not in
// check and crosses and lands on no attacked square; the name follows the
// rook's side. Making and taking back each castling leaves the board whole.
TEST(Castling, ShuffledArrays) {
    struct row {
        game* (*setup)();
        const char* fen;
        const char* castlings;
    } const rows[] = {
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "O-O O-O-O"},
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "O-O O-O-O"},
        // A knight on d1, where the rook would go and which the king would pass.
        {setup_chess, "rk5r/8/8/8/8/8/8/RK1N3R w A - 0 1", ""},
        {setup_chess, "rk5r/8/8/8/8/8/8/RK1N3R w HA - 0 1", ""},
        // The king would stay on c1, the rook go to d1, where the queen stands.
        {setup_chess, "rbkqrnb1/ppp2ppp/4p1n1/3p4/8/2P1N3/PPBPPPPP/R1KQR1BN w EAea - 0 4", ""},
        {setup_chess, "r1k4r/8/8/8/8/8/8/R1K4R w HAha - 0 1", "O-O O-O-O"},
        // A knight on g1, where the king would go, and one on f1, the rook's.
        {setup_chess, "rk4nr/8/8/8/8/8/8/RK4NR w HA - 0 1", "O-O-O"},
        {setup_chess, "rk3n1r/8/8/8/8/8/8/RK3N1R w HA - 0 1", "O-O-O"},
        // A bishop attacks c1, where the king lands on one wing and which it passes on the other.
        {setup_chess, "rk5r/8/8/8/8/4b3/8/RK5R w HAha - 0 1", ""},
        // The king stays on g1 for the h-side castling.
        {setup_chess, "1r4kr/8/8/8/8/8/8/1R4KR w Hb - 0 1", "O-O"},
        {setup_chess, "1r4kr/8/8/8/8/8/8/1R4KR b Hb - 0 1", "O-O-O"},
        // King and rook swap squares, on either wing.
        {setup_chess, "4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RKR1 w GEge - 0 1", "O-O O-O-O"},
        {setup_chess, "2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R b HChc - 0 1", "O-O O-O-O"},
        // Open files: the king would land on g1 under the g8 rook, or cross
        // e1, which its rook leaves, under the e8 rook.
        {setup_chess, "4rkr1/8/8/8/8/8/8/4RKR1 w GEge - 0 1", ""},
        // The rook already stands where it goes.
        {setup_chess, "r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w FAfa - 0 1", "O-O O-O-O"},
        {setup_chess, "3rk2r/pppppppp/8/8/8/8/PPPPPPPP/3RK2R b HDhd - 0 1", "O-O O-O-O"},
        // Ten files: Capablanca's king goes to c1 or i1, the rook next to it.
        {setup_capablanca_chess, "rk7r/10/10/10/10/10/10/RK7R w JAja - 0 1", "O-O O-O-O"},
        {setup_capablanca_chess, "rn3k3r/pppppppppp/10/10/10/10/PPPPPPPPPP/RN3K3R b JAja - 0 1", "O-O"},
        {setup_capablanca_chess, "rk6nr/10/10/10/10/10/10/RK6NR w JAja - 0 1", "O-O-O"},
        {setup_capablanca_chess, "4k5/10/10/10/10/10/10/7KR1 w I - 0 1", "O-O"},
        // K and Q (k and q) name the castling with the outermost rook on the
        // king's higher-file and lower-file side, in any order.
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", "O-O O-O-O"},
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R b kqKQ - 0 1", "O-O O-O-O"},
        {setup_chess, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq - 0 1", "O-O O-O-O"},
        {setup_chess, "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 b Kq - 0 1", "O-O-O"},
        // Of two rooks on a wing the outer one: the inner stands in its way.
        {setup_chess, "rk4rr/pppppppp/8/8/8/8/PPPPPPPP/RK4RR w K - 0 1", ""},
        {setup_chess, "rk4rr/pppppppp/8/8/8/8/PPPPPPPP/RK4RR w G - 0 1", "O-O"},
        {setup_capablanca_chess, "rk7r/10/10/10/10/10/10/RK7R w KQkq - 0 1", "O-O O-O-O"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fen);
        game_ptr g = start_setup(r.setup);
        set_position(g.get(), r.fen);
        EXPECT_EQ(castling_texts(g.get()), r.castlings);
        move_list list{};
        generate_moves(list, g->board, g->board.side_to_move);
        for (int i = 0; i < list.count; ++i) {
            if (!is_castling_shape(list.moves[i])) continue;
            make_move(g.get(), list.moves[i]);
            EXPECT_TRUE(position_is_consistent(*g)) << format_move_long_algebraic(list.moves[i], nullptr);
            unmake_move(g.get());
            EXPECT_TRUE(position_is_consistent(*g));
        }
    }
}

// A castling that crosses no empty square (king and rook swap) is still no
// capture: the moves toward the opponent's pieces leave it out.
TEST(Castling, SwapsMeetTheTargetMaskByTheirDestinations) {
    game* g = make_chess_pieces();
    parse_fen(g, "4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RKR1 w G - 0 1");
    const move swap = make_castling(king_type, 0, sq("f1"), rook_type, sq("g1"), sq("g1"), sq("f1"));
    EXPECT_EQ(castlings<bitboard>(g, 0), std::vector<move>{swap});
    EXPECT_TRUE(castlings<bitboard>(g, 0, slot<bitboard>(g->board.side_set[1])).empty());
    move_list tactical{};
    generate_tactical_moves(tactical, g->board, 0);
    for (int i = 0; i < tactical.count; ++i) EXPECT_FALSE(is_castling_shape(tactical.moves[i]));
    destroy_game(g);
}
