/*
 * Makes moves on small hand-built positions and checks the board that results, then takes them
 * back and checks that nothing is left changed. A fixture loads a FEN into a fresh game;
 * round_trip photographs the state, makes one move, compares the engine's running totals with
 * totals counted afresh from the squares, unmakes it and compares photographs. The other tests
 * walk longer lines and look at single rules: the move counter, the en-passant square, castling
 * rights, the board-only functions and a growing history. Everything works on the fixture's one
 * game, so each move made has to be unmade before the next case can start from the same position.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "fixtures.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// These are the type numbers that make_chess_pieces gives out in the order of its add_piece_type
// calls, so a change of order there must be repeated here. White and black pawns are separate
// types, 5 and 6, because they move in opposite directions.
constexpr int N = 0, R = 2, Q = 3, K = 4, P = 5, p = 6;
constexpr int white = 0, black = 1;

// Everything make and unmake promise to restore. Squares are compared through
// 128-bit copies so that one type serves both layouts.
struct snapshot {
    // On an 8x8 board the upper 64 bits of these sets are simply zero.
    large_bitboard side_set[2], royal, unmoved, type_set[16];
    u8 square_piece[128];
    u8 ep_square, ep_victim;
    u8 holdings[16][2];
    i32 material[2], psq_sum;
    u64 position_key;
    u8 has_castled[2];
    i32 side_to_move;
    u64 ply_count;
    // A copy of the whole table, so that a count raised in one slot and lowered in another shows
    // as a difference.
    std::vector<u8> repetition_counts;

    // Compares member by member, since the vector keeps its counts outside the struct, where one
    // memcmp over the whole would not reach them.
    bool operator==(const snapshot& o) const {
        return std::memcmp(side_set, o.side_set, sizeof side_set) == 0 && royal == o.royal && unmoved == o.unmoved &&
               std::memcmp(type_set, o.type_set, sizeof type_set) == 0 &&
               std::memcmp(square_piece, o.square_piece, sizeof square_piece) == 0 && ep_square == o.ep_square &&
               ep_victim == o.ep_victim && std::memcmp(holdings, o.holdings, sizeof holdings) == 0 &&
               material[0] == o.material[0] && material[1] == o.material[1] && psq_sum == o.psq_sum &&
               position_key == o.position_key && has_castled[0] == o.has_castled[0] &&
               has_castled[1] == o.has_castled[1] && side_to_move == o.side_to_move && ply_count == o.ply_count &&
               repetition_counts == o.repetition_counts;
    }
};

// The board's layout decides which member of the slot is current; reading the other would give a
// set that means nothing for this game.
large_bitboard wide(const game* g, const set_slot& s) { return g->board.large_board ? s.large : s.small; }

snapshot take_snapshot(const game* g) {
    const board& b = g->board;
    snapshot s{};
    for (int c = 0; c < 2; ++c) s.side_set[c] = wide(g, b.side_set[c]);
    s.royal = wide(g, b.royal_set);
    s.unmoved = wide(g, b.unmoved_set);
    for (int t = 0; t < 16; ++t) s.type_set[t] = wide(g, b.type_set[t]);
    // square_piece is meaningful on occupied squares only.
    const large_bitboard occupied = s.side_set[0] | s.side_set[1];
    // Whatever number remains on a vacated square is masked to 0 here, so make and unmake are free
    // to leave it behind without failing the comparison.
    for (int q = 0; q < 128; ++q) s.square_piece[q] = has_bit(occupied, q) ? b.square_piece[q] : 0;
    s.ep_square = b.ep_square;
    s.ep_victim = b.ep_victim;
    std::memcpy(s.holdings, b.holdings, sizeof s.holdings);
    s.material[0] = b.material[0];
    s.material[1] = b.material[1];
    s.psq_sum = b.psq_sum;
    s.position_key = b.position_key;
    s.has_castled[0] = b.has_castled[0];
    s.has_castled[1] = b.has_castled[1];
    s.side_to_move = b.side_to_move;
    s.ply_count = g->ply_count;
    // The table has 65536 slots because it is indexed by the low 16 bits of the position key.
    s.repetition_counts.assign(g->repetition_counts, g->repetition_counts + 65536);
    return s;
}

// Key, material and piece-square sum recomputed from the pieces on the board.
struct totals {
    u64 key;
    i32 material[2];
    i32 psq_sum;
};
// Counts only side to move and pieces on squares. En-passant square, castling rights and holdings
// have no term here, so the key comparisons in the tests hold only as long as the engine's key
// leaves them out too. Anyone who adds such a term to the key must add it here as well.
totals recompute(const game* g) {
    const board& b = g->board;
    totals t{b.side_to_move ? side_key : 0, {0, 0}, 0};
    for (int c = 0; c < 2; ++c) {
        const large_bitboard own = wide(g, b.side_set[c]);
        for (int q = 0; q < 128; ++q) {
            if (!has_bit(own, q)) continue;
            const int type = b.square_piece[q];
            // The same piece is recorded twice, by square and by type set, and the two records
            // must agree for each occupied square.
            EXPECT_TRUE(has_bit(wide(g, b.type_set[type]), q)) << q;
            t.key ^= zobrist_keys[type][c][q];
            t.material[c] += g->piece_set.piece_value[type];
            // Both colours go into one sum, with the sign already in the table, whereas material
            // is kept apart for each side.
            t.psq_sum += piece_square_table[type][c][q];
        }
    }
    return t;
}

// Piece-square values that differ by type, colour and square, so that a
// wrong square or colour shows in the sum.
class MakeMove : public ::testing::Test {
protected:
    // A type 2 piece on square 5 is worth 2 * 7 + 5 = 19 for white and -19 for black. The largest
    // value, 15 * 7 + 127 = 232, fits an i16 easily. The table must not change after load, or the
    // sum carried by the board would no longer match the recomputed one.
    void SetUp() override {
        for (int t = 0; t < 16; ++t)
            for (int c = 0; c < 2; ++c)
                for (int q = 0; q < 128; ++q) piece_square_table[t][c][q] = static_cast<i16>((c ? -1 : 1) * (t * 7 + q));
    }
    // The piece-square table is shared by the whole process, so it is zeroed again for tests that
    // run later.
    void TearDown() override {
        std::memset(piece_square_table, 0, sizeof piece_square_table);
        destroy_game(g);
    }
    // Replaces the current game, so references into the old board are dead afterwards. The board
    // size must suit the FEN, and holdings are switched on before the parse so that a hand in
    // brackets meets a board that has them.
    void load(const char* fen, int files = 8, int ranks = 8, bool holdings = false) {
        destroy_game(g);
        g = make_chess_pieces(files, ranks);
        g->board.holdings_enabled = holdings;
        parse_fen(g, fen);
    }
    // Makes the move, checks the incremental state, takes it back and checks
    // that everything is as before.
    void round_trip(move m, const char* what) {
        SCOPED_TRACE(what);
        const snapshot before = take_snapshot(g);
        // The prediction needs the board as it stands before the move, so it comes ahead of
        // make_move.
        const u64 predicted = compute_key_after_move(m, g->board.position_key);
        make_move(g, m);
        const totals now = recompute(g);
        EXPECT_EQ(g->board.position_key, predicted);
        EXPECT_EQ(g->board.position_key, now.key);
        EXPECT_EQ(g->board.material[0], now.material[0]);
        EXPECT_EQ(g->board.material[1], now.material[1]);
        EXPECT_EQ(g->board.psq_sum, now.psq_sum);
        // The king is the only royal type in this set of pieces, so the royal squares must be
        // exactly the king squares of both sides.
        EXPECT_EQ(wide(g, g->board.royal_set), (wide(g, g->board.side_set[0]) | wide(g, g->board.side_set[1])) &
                                                    wide(g, g->board.type_set[K]));
        EXPECT_EQ(g->ply_count, before.ply_count + 1);
        // A move is filed under the ply it was played from, and the null move is filed as 0 like
        // the others.
        EXPECT_EQ(g->move_history[before.ply_count], m);
        // At least 1 rather than exactly 1, because different keys can share the same low 16 bits.
        EXPECT_GE(g->repetition_counts[g->board.position_key & 0xFFFF], 1);
        unmake_move(g);
        EXPECT_TRUE(take_snapshot(g) == before);
    }
    // The history is read at the current ply, so after an unmake the earlier entry applies again.
    int clock() const { return g->halfmove_history[g->ply_count]; }
    game* g = nullptr;
};

}  // namespace

TEST_F(MakeMove, EveryShapeRestoresTheBoard) {
    load("r3k2r/1P6/8/3pP3/8/8/4P3/R3K2R[Nn] w KQkq d6 7 1", 8, 8, true);
    struct row {
        const char* what;
        move m;
    };
    // A capture names the victim's square apart from the arrival square: the en-passant row
    // removes the pawn on d5 but lands on d6. Its last argument is the type that arrives, so b7
    // takes a8 leaves a knight there.
    const row rows[] = {
        {"quiet pawn move", make_quiet_move(P, white, sq("e2"), sq("e3"))},
        {"double step", make_quiet_move(P, white, sq("e2"), sq("e4")) | move_double_step},
        {"en-passant capture", make_capture(P, white, sq("e5"), p, sq("d5"), sq("d6"), P)},
        {"promotion", make_promotion(P, white, sq("b7"), sq("b8"), Q)},
        {"promotion with capture", make_capture(P, white, sq("b7"), R, sq("a8"), sq("a8"), N)},
        {"rook takes rook", make_capture(R, white, sq("a1"), R, sq("a8"), sq("a8"), R)},
        {"king-side castling", make_castling(K, white, sq("e1"), R, sq("h1"), sq("g1"), sq("f1"))},
        {"queen-side castling", make_castling(K, white, sq("e1"), R, sq("a1"), sq("c1"), sq("d1"))},
        {"king steps", make_quiet_move(K, white, sq("e1"), sq("f1"))},
        {"drop", make_drop(N, white, sq("d4"))},
        {"null move", 0},
        {"same side again", make_quiet_move(R, white, sq("h1"), sq("h5")) | move_keeps_side},
        {"irreversible quiet move", make_quiet_move(R, white, sq("h1"), sq("h5")) | move_irreversible},
    };
    for (const row& r : rows) round_trip(r.m, r.what);
}

TEST_F(MakeMove, BlackMovesAndTheLargeLayout) {
    load("r3k2r/3p4/8/8/8/8/8/R3K2R[n] b KQkq - 0 1", 8, 8, true);
    round_trip(make_quiet_move(p, black, sq("d7"), sq("d5")) | move_double_step, "black double step");
    round_trip(make_castling(K, black, sq("e8"), R, sq("a8"), sq("c8"), sq("d8")), "black castling");
    round_trip(make_drop(N, black, sq("e2")), "black drop");

    // e7 is square 64 on ten files: the move crosses between the two words.
    load("r4k3r/4p5/10/10/10/10/10/R4K3R b - - 0 1", 10, 8);
    // The number comes from (7 - 1) * 10 + 4 = 64, the first bit of the upper word, while e5 is 44
    // in the lower one.
    ASSERT_EQ(sq("e7"), 64);
    round_trip(make_quiet_move(p, black, sq("e7"), sq("e5")) | move_double_step, "large double step");
    round_trip(make_capture(R, black, sq("j8"), R, sq("j1"), sq("j1"), R), "large capture");
    // No castlings are defined for a ten-file board, but the move carries all four squares itself
    // and needs none.
    round_trip(make_castling(K, black, sq("f8"), R, sq("j8"), sq("i8"), sq("h8")), "large castling");
    round_trip(0, "large null move");
}

TEST_F(MakeMove, LineOfMovesUnwindsToTheStart) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const snapshot start = take_snapshot(g);
    const move line[] = {
        make_quiet_move(P, white, sq("e2"), sq("e4")) | move_double_step,
        make_quiet_move(p, black, sq("d7"), sq("d5")) | move_double_step,
        make_capture(P, white, sq("e4"), p, sq("d5"), sq("d5"), P),
        make_capture(Q, black, sq("d8"), P, sq("d5"), sq("d5"), Q),
        make_quiet_move(N, white, sq("g1"), sq("f3")),
        make_quiet_move(Q, black, sq("d5"), sq("d8")),
        make_quiet_move(N, white, sq("f3"), sq("g1")),
    };
    for (move m : line) {
        make_move(g, m);
        // Checking after each move pins an error to the ply that caused it.
        EXPECT_EQ(g->board.position_key, recompute(g).key);
    }
    EXPECT_EQ(g->ply_count, 7u);
    for (int i = 0; i < 7; ++i) unmake_move(g);
    EXPECT_TRUE(take_snapshot(g) == start);
}

TEST_F(MakeMove, FiftyMoveCounter) {
    load("r3k2r/1P6/8/8/8/8/8/R3K2R[N] w KQkq - 7 1", 8, 8, true);
    struct row {
        const char* what;
        move m;
        int clock;
    };
    const row rows[] = {
        {"quiet move counts up", make_quiet_move(R, white, sq("h1"), sq("h5")), 8},
        {"null move counts up", 0, 8},
        {"drop counts up", make_drop(N, white, sq("d4")), 8},
        {"capture resets", make_capture(R, white, sq("a1"), R, sq("a8"), sq("a8"), R), 0},
        {"promotion resets", make_promotion(P, white, sq("b7"), sq("b8"), Q), 0},
        {"castling resets", make_castling(K, white, sq("e1"), R, sq("h1"), sq("g1"), sq("f1")), 0},
        {"bit 61 resets", make_quiet_move(R, white, sq("h1"), sq("h5")) | move_irreversible, 0},
    };
    for (const row& r : rows) {
        // Each row relies on the previous one having been undone; the check after the loop covers
        // the last row.
        ASSERT_EQ(clock(), 7) << r.what;
        make_move(g, r.m);
        EXPECT_EQ(clock(), r.clock) << r.what;
        unmake_move(g);
    }
    EXPECT_EQ(clock(), 7);
}

TEST_F(MakeMove, NullMoveAndSameSideMove) {
    load("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    make_move(g, make_quiet_move(P, white, sq("e2"), sq("e4")) | move_double_step);
    const u64 key = g->board.position_key;
    ASSERT_EQ(g->board.ep_square, sq("e3"));
    make_move(g, 0);
    EXPECT_EQ(g->board.side_to_move, white);
    EXPECT_EQ(g->board.position_key, key ^ side_key);
    EXPECT_EQ(g->board.ep_square, 0);
    // The FEN starts at 0, and the double step and the null move add one each. A pawn move does
    // not reset the counter by itself; that takes the move_irreversible flag, which this one
    // lacks.
    EXPECT_EQ(clock(), 2);
    unmake_move(g);
    EXPECT_EQ(g->board.ep_square, sq("e3"));
    EXPECT_EQ(g->board.side_to_move, black);

    const move again = make_quiet_move(K, black, sq("e8"), sq("d8")) | move_keeps_side;
    make_move(g, again);
    EXPECT_EQ(g->board.side_to_move, black);
    // The king leaves one square and enters another, and side_key stays out because the turn does
    // not pass.
    EXPECT_EQ(g->board.position_key, key ^ zobrist_keys[K][black][sq("e8")] ^ zobrist_keys[K][black][sq("d8")]);
    EXPECT_EQ(compute_key_after_move(again, key), g->board.position_key);
}

TEST_F(MakeMove, EnPassantSquareLastsOneMove) {
    load("4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1");
    make_move(g, make_quiet_move(P, white, sq("e2"), sq("e4")) | move_double_step);
    EXPECT_EQ(g->board.ep_square, sq("e3"));
    EXPECT_EQ(g->board.ep_victim, sq("e4"));
    make_move(g, make_quiet_move(p, black, sq("d7"), sq("d6")));
    EXPECT_EQ(g->board.ep_square, 0);
    // The victim square is left as it was, so it means something only while ep_square is not 0.
    EXPECT_EQ(g->board.ep_victim, sq("e4"));
    unmake_move(g);
    EXPECT_EQ(g->board.ep_square, sq("e3"));
    // Without the flag a two-square move makes no en-passant square.
    unmake_move(g);
    make_move(g, make_quiet_move(P, white, sq("e2"), sq("e4")));
    EXPECT_EQ(g->board.ep_square, 0);
}

TEST_F(MakeMove, CastlingRights) {
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // This reference is good only until the next load, which destroys the game; the later checks
    // therefore go through g->board.
    const board& b = g->board;
    EXPECT_TRUE(can_castle(b, white));
    EXPECT_TRUE(can_castle(b, black));
    make_move(g, make_castling(K, white, sq("e1"), R, sq("h1"), sq("g1"), sq("f1")));
    EXPECT_EQ(b.has_castled[white], 1);
    EXPECT_FALSE(can_castle(b, white));
    EXPECT_TRUE(can_castle(b, black));
    EXPECT_FALSE(has_bit(b.unmoved_set.small, sq("e1")) || has_bit(b.unmoved_set.small, sq("h1")) ||
                 has_bit(b.unmoved_set.small, sq("g1")) || has_bit(b.unmoved_set.small, sq("f1")));
    unmake_move(g);
    EXPECT_EQ(b.has_castled[white], 0);
    EXPECT_TRUE(has_bit(b.unmoved_set.small, sq("e1")) && has_bit(b.unmoved_set.small, sq("h1")));
    EXPECT_TRUE(can_castle(b, white));

    // An unmoved king without an unmoved piece of its own on a corner.
    load("r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1");
    EXPECT_FALSE(has_bit(g->board.unmoved_set.small, sq("e1")));
    // The king's bit is put back by hand while the rooks stay marked as moved, so only the missing
    // rook can be the reason for the refusal.
    slot<bitboard>(g->board.unmoved_set) |= squares<bitboard>({"e1"});
    EXPECT_FALSE(can_castle(g->board, white));
    // A black rook unmoved on h1 is not white's.
    load("4k3/8/8/8/8/8/8/4K2r w K - 0 1");
    slot<bitboard>(g->board.unmoved_set) = squares<bitboard>({"e1", "h1"});
    EXPECT_FALSE(can_castle(g->board, white));
    // In a shuffled array the rooks start where its castlings say, off the
    // corners here.
    load("1rk3r1/8/8/8/8/8/8/1RK3R1 w GBgb - 0 1");
    EXPECT_TRUE(can_castle(g->board, white));
    EXPECT_TRUE(can_castle(g->board, black));
    make_move(g, make_quiet_move(R, white, sq("g1"), sq("g4")));
    EXPECT_TRUE(can_castle(g->board, white)) << "the b1 rook is left";
    // Black's move here just keeps the turns alternating.
    make_move(g, make_quiet_move(R, black, sq("b8"), sq("b5")));
    make_move(g, make_quiet_move(R, white, sq("b1"), sq("b4")));
    EXPECT_FALSE(can_castle(g->board, white));
    load("1rk3r1/8/8/8/8/8/8/1RK3R1 w gb - 0 1");
    EXPECT_FALSE(can_castle(g->board, white));
    EXPECT_TRUE(can_castle(g->board, black));
}

TEST_F(MakeMove, CastlingRightsOnTheLargeLayout) {
    load("r4k3r/10/10/10/10/10/10/R4K3R w - - 0 1", 10, 8);
    // make_chess_pieces defines castlings for 8x8 only, so this board needs its own.
    define_castling(white, sq("f1"), sq("i1"), sq("j1"));
    define_castling(white, sq("f1"), sq("c1"), sq("a1"));
    slot<large_bitboard>(g->board.unmoved_set) = squares<large_bitboard>({"a1", "f1", "j1"});
    EXPECT_TRUE(can_castle(g->board, white));
    EXPECT_FALSE(can_castle(g->board, black));
    slot<large_bitboard>(g->board.unmoved_set) = squares<large_bitboard>({"a1", "j1"});
    EXPECT_FALSE(can_castle(g->board, white));
}

TEST_F(MakeMove, BoardLevelHalfOnTheLargeLayout) {
    load("r4k3r/4p5/10/10/10/10/10/R4K3R b - - 0 1", 10, 8);
    const move m = make_capture(R, black, sq("a8"), R, sq("a1"), sq("a1"), R);
    board copy = g->board;
    // The board-only function knows no history, which is why unmake_move_128 has to be given the
    // move again while unmake_move finds it in the game.
    make_move_128(copy, m);
    make_move(g, m);
    EXPECT_EQ(copy.position_key, g->board.position_key);
    EXPECT_EQ(copy.side_set[0].large, g->board.side_set[0].large);
    EXPECT_EQ(copy.side_set[1].large, g->board.side_set[1].large);
    EXPECT_EQ(copy.side_to_move, white);
    unmake_move_128(copy, m);
    unmake_move(g);
    EXPECT_EQ(copy.position_key, g->board.position_key);
    EXPECT_EQ(copy.type_set[R].large, g->board.type_set[R].large);
    EXPECT_EQ(copy.material[white], g->board.material[white]);
}

TEST_F(MakeMove, LongGamesGrowTheHistory) {
    load("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const snapshot start = take_snapshot(g);
    const move out = make_quiet_move(K, white, sq("e1"), sq("d1"));
    const move back = make_quiet_move(K, white, sq("d1"), sq("e1"));
    const move out_b = make_quiet_move(K, black, sq("e8"), sq("d8"));
    const move back_b = make_quiet_move(K, black, sq("d8"), sq("e8"));
    const int plies = 2400;
    // Four plies bring both kings home, so the same position returns 600 times over the 2400
    // plies.
    for (int i = 0; i < plies; i += 4) {
        make_move(g, out);
        make_move(g, out_b);
        make_move(g, back);
        make_move(g, back_b);
    }
    EXPECT_EQ(g->ply_count, static_cast<u64>(plies));
    // One entry more than the plies is needed, since the position after the last move has its own.
    EXPECT_GE(g->history_capacity, static_cast<u64>(plies + 1));
    EXPECT_EQ(clock(), 255);  // the 8-bit counter stops instead of wrapping
    for (int i = 0; i < plies; ++i) unmake_move(g);
    EXPECT_TRUE(take_snapshot(g) == start);
}
