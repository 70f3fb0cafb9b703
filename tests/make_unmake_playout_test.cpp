// Random legal playouts in every built-in variant: every move made and taken
// back restores the whole position, and the key after a move equals the key
// computed from scratch.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "board/check.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "perft_core.h"

using namespace vexlar;

namespace {

// Starts from side_key when side_to_move is nonzero, then XORs one zobrist key for each occupied
// square, chosen by piece type, colour and square. Holdings, the en-passant square and castling
// state do not enter, so a difference in those alone never changes this key.
template <class S>
u64 key_from_scratch(const board& b) {
    u64 key = b.side_to_move ? side_key : 0;
    const S all = slot<S>(b.side_set[0]) | slot<S>(b.side_set[1]);
    for (S squares = all; squares;) {
        const int s = pop_first_square(squares);
        // Only the side 1 set is asked: the square came from the union of both sets, so a square
        // missing there belongs to side 0.
        const int colour = has_bit(slot<S>(b.side_set[1]), s) ? 1 : 0;
        key ^= zobrist_keys[b.square_piece[s]][colour][s];
    }
    return key;
}

// The board's own flag picks the set width. Read as a 64-bit set, a large board would lose the men
// on squares 64 and above.
u64 key_of(const board& b) {
    return b.large_board ? key_from_scratch<large_bitboard>(b) : key_from_scratch<bitboard>(b);
}

// Everything a move may touch, compared field by field: square_piece only
// on occupied squares, where it means something.
struct snapshot {
    // A full copy by value, so later moves on the game leave it alone.
    board b;
    u64 ply_count;
    u8 halfmove;
    u8 repetitions;

    // The last two members sit in tables outside the board: the halfmove entry at the current ply,
    // and the repetition counter filed under the low 16 bits of the position key.
    explicit snapshot(const game& g)
        : b(g.board),
          ply_count(g.ply_count),
          halfmove(g.halfmove_history[g.ply_count]),
          repetitions(g.repetition_counts[g.board.position_key & 0xFFFF]) {}
};

// Compares the snapshot with the game after the move was taken back. The trace adds the variant
// and ply to each failure, as the comparisons themselves do not say which game they came from.
void expect_restored(const snapshot& before, const game& g, const char* variant, u64 ply) {
    const board& a = before.b;
    const board& b = g.board;
    // A small board uses only the first 8 bytes of a set_slot, so the other 8 are left out of the
    // comparison there.
    const int bytes = b.large_board ? 16 : 8;
    auto same = [&](const set_slot& x, const set_slot& y) { return std::memcmp(&x, &y, bytes) == 0; };
    SCOPED_TRACE(std::string(variant) + " at ply " + std::to_string(ply));
    EXPECT_TRUE(same(a.side_set[0], b.side_set[0]) && same(a.side_set[1], b.side_set[1]));
    EXPECT_TRUE(same(a.royal_set, b.royal_set));
    EXPECT_TRUE(same(a.unmoved_set, b.unmoved_set));
    for (int t = 0; t < 16; ++t) EXPECT_TRUE(same(a.type_set[t], b.type_set[t])) << "type " << t;
    for (int s = 0; s < 128; ++s) {
        // The test s < 64 must come first on small boards, since a 64-bit set has no bit for
        // squares 64 to 127.
        const bool occupied = b.large_board ? has_bit(b.side_set[0].large | b.side_set[1].large, s)
                                            : s < 64 && has_bit(b.side_set[0].small | b.side_set[1].small, s);
        if (occupied) {
            EXPECT_EQ(a.square_piece[s], b.square_piece[s]) << "square " << s;
        }
    }
    EXPECT_EQ(a.ep_square, b.ep_square);
    EXPECT_EQ(a.ep_victim, b.ep_victim);
    EXPECT_EQ(std::memcmp(a.holdings, b.holdings, sizeof a.holdings), 0);
    EXPECT_EQ(a.material[0], b.material[0]);
    EXPECT_EQ(a.material[1], b.material[1]);
    EXPECT_EQ(a.psq_sum, b.psq_sum);
    EXPECT_EQ(a.position_key, b.position_key);
    EXPECT_EQ(a.has_castled[0], b.has_castled[0]);
    EXPECT_EQ(a.has_castled[1], b.has_castled[1]);
    EXPECT_EQ(a.side_to_move, b.side_to_move);
    EXPECT_EQ(before.ply_count, g.ply_count);
    EXPECT_EQ(before.halfmove, g.halfmove_history[g.ply_count]);
    // The counter is looked up with the key of the board as it is now, so a key that was not
    // restored can make this line fail as well.
    EXPECT_EQ(before.repetitions, g.repetition_counts[g.board.position_key & 0xFFFF]);
}

#ifdef VEXLAR_SANITIZED_BUILD
// At most 2 * 60 = 120 plies for each variant, against 6 * 150 = 900 in the ordinary build.
constexpr int playouts = 2, plies = 60;
#else
constexpr int playouts = 6, plies = 150;
#endif

}  // namespace

TEST(MakeUnmake, RandomPlayoutsRestoreEveryField) {
    const char* variants[] = {"normal", "berolina", "pocketknight", "amazon", "spartan", "knightmate",
                              "maharaja", "makruk", "burmese", "shatranj", "capablanca", "gothic",
                              "janus", "courier", "xiangqi", "grand", "indiangrand"};
    // The fixed seed repeats the same playouts on every run. One generator serves all variants in
    // turn, so a change to the list or to the constants above also changes the games that follow.
    std::mt19937 random(20261225);
    for (const char* variant : variants) {
        for (int playout = 0; playout < playouts; ++playout) {
            std::string error;
            // The copy reads back each position's FEN; set up first, since a
            // set-up rebuilds the tables the game in play reads.
            game* copy = prepare_perft_game(variant, "", "", "", error);
            game* g = prepare_perft_game(variant, "", "", "", error);
            ASSERT_NE(g, nullptr) << error;
            ASSERT_NE(copy, nullptr) << error;
            for (int ply = 0; ply < plies; ++ply) {
                const int side = g->board.side_to_move;
                // Must be set before generate_moves, which lists fewer moves while in_check is
                // set.
                g->board.in_check = is_in_check(g, side);
                move_list list;
                generate_moves(list, g->board, side);
                move legal[move_list_capacity];
                int count = 0;
                for (int i = 0; i < list.count; ++i) {
                    const snapshot before(*g);
                    const move m = list.moves[i];
                    // Worked out before the move is made, because it starts from the key of the
                    // position being left.
                    const u64 expected_key = compute_key_after_move(m, g->board.position_key);
                    make_move(g, m);
                    EXPECT_EQ(g->board.position_key, expected_key) << variant;
                    // The full recount is a second witness: a slip shared by the predicted and the
                    // incremental key would pass the line above.
                    EXPECT_EQ(g->board.position_key, key_of(g->board)) << variant;
                    // Generated moves may leave the mover's own royal attacked, so legality is
                    // settled here, with the move still on the board and for the side that made
                    // it.
                    if (!is_in_check(g, side)) legal[count++] = m;
                    unmake_move(g);
                    // Put back by hand; expect_restored does not compare in_check.
                    g->board.in_check = before.b.in_check;
                    expect_restored(before, *g, variant, g->ply_count);
                    // Later moves would start from a damaged position and only repeat the failure.
                    // HasFailure stays true for the whole test, so the remaining playouts end
                    // after their first move too.
                    if (::testing::Test::HasFailure()) break;
                }
                // Having no legal move ends the playout, and leaving here also keeps the modulo
                // below from dividing by zero.
                if (::testing::Test::HasFailure() || count == 0) break;
                make_move(g, legal[random() % count]);
                // The key read back from the position's own FEN is the same.
                parse_fen(copy, format_fen(g, nullptr));
                EXPECT_EQ(copy->board.position_key, g->board.position_key) << variant << " " << format_fen(g, nullptr);
            }
            destroy_game(copy);
            destroy_game(g);
        }
    }
}
