/*
 * Checks the set-ups built into the program against one table, which gives each set-up's size,
 * names, XBoard text and number of first moves. Four of the tests walk the whole table and start
 * games from its rows, look the names up or play on, so a new row is covered by all four. The
 * remaining test looks at how chess numbers and ranks its piece types. Board width and height are
 * globals set by the latest set-up, so a row's sizes are checked before the next row starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "board/move_text.h"
#include "variant_checks.h"
#include "variants/setups.h"

namespace vexlar::testing {
namespace {

struct builtin_case {
    const char* lookup_name;  // none: no name reaches the set-up
    // Used in two ways: called to build the game, and compared as a pointer with what the lookup
    // by name returns.
    variant_setup setup;
    int files, ranks;
    const char* display_name;
    // Empty where the set-up is expected to leave the text empty; the comparison is made for those
    // rows too.
    const char* xboard_pieces;
    // Legal moves in the start position, drops included. Pocket Knight has 20 + 32 = 52 and
    // Burmese 4 × 12 + 8 = 56.
    int first_ply_moves;
};

// First-ply counts worked out by hand from the rules of each game (Burmese:
// 4 piece kinds on the 12 empty squares of ranks 2 and 3, the Rook on the 8
// back-rank squares; Pocket Knight:
// 20 moves and a knight drop on each of the 32 empty squares).
const builtin_case builtin_cases[] = {
    {"normal", setup_chess, 8, 8, "Chess", "", 20},
    {"courier", setup_courier_chess, 12, 8, "Courier chess", "", 26},
    {"knightmate", setup_knightmate, 8, 8, "Knightmate", "", 18},
    {"maharaja", setup_maharaja, 8, 8, "Maharaja and the Sepoys", "(.....................Mpnbrq................k) 8x8+0_fairy", 22},
    {"makruk", setup_makruk, 8, 8, "Makruk", "", 23},
    {"shatranj", setup_shatranj, 8, 8, "Shatranj", "", 16},
    {"indiangrand", setup_indian_grand_chess, 10, 10, "Indian Grand chess",
     "(PNBRQ..C........M.A..Kpnbrq..c........m.a..k) 10x10+0_fairy", 24},
    {"janus", setup_janus_chess, 10, 8, "Janus chess", "", 28},
    {"capablanca", setup_capablanca_chess, 10, 8, "Capablanca chess", "", 28},
    {"gothic", setup_gothic_chess, 10, 8, "Capablanca chess (Gothic)", "", 28},
    {"amazon", setup_amazon_chess, 8, 8, "Amazon chess", "(PNBR..............A..Kpnbr..............a..k) 8x8+0_fairy", 22},
    {"berolina", setup_berolina_chess, 8, 8, "Berolina chess", "", 30},
    {"pocketknight", setup_pocket_knight_chess, 8, 8, "Pocket Knight Chess",
     "(PNBRQ................Kpnbrq................k) 8x8+2_bughouse", 52},
    {"xiangqi", setup_xiangqi, 9, 10, "Chinese Chess (XiangQi)", "", 44},
    {"grand", setup_grand_chess, 10, 10, "Grand chess", "(PNBRQ..C........M....Kpnbrq..c........m....k)", 65},
    {"burmese", setup_burmese_chess, 8, 8, "Burmese chess", "(PN.R.FE..............Kpn.r.fe..............k) 8x8+6_bughouse", 56},
    {"spartan", setup_spartan_chess, 8, 8, "Spartan chess", "", 20},
    {nullptr, setup_losers_chess, 8, 8, "Losers chess", "", 20},
};

// Pieces on the board and in hand that the start position's text lists.
int letters_in_position(const std::string& fen) {
    int n = 0;
    // Stops at the first blank, so the letters for the side to move and castling do not count,
    // while pieces in brackets do. "4k3/8/8/8/8/8/8/3WK3 w - - 0 1" gives 3. Without a blank the
    // whole text is taken.
    for (const char c : fen.substr(0, fen.find(' ')))
        if (std::isalpha(static_cast<unsigned char>(c))) ++n;
    return n;
}

int pieces_on_board_and_in_hand(const game& g) {
    const board& b = g.board;
    // The position lives in the large or the small sets depending on the board. A square holds one
    // piece, so counting the union of both sides counts each piece once.
    int n = b.large_board ? popcount(b.side_set[0].large | b.side_set[1].large)
                          : popcount(b.side_set[0].small | b.side_set[1].small);
    for (const auto& per_type : b.holdings) n += per_type[0] + per_type[1];
    return n;
}

TEST(BuiltinVariants, EachBuildsStartsAndReadsBackItsStartPosition) {
    for (const builtin_case& c : builtin_cases) {
        SCOPED_TRACE(c.display_name);
        game_ptr g = start_setup(c.setup);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->variant_name, c.display_name);
        EXPECT_EQ(g->xboard_pieces, c.xboard_pieces);
        EXPECT_EQ(board_width, c.files);
        EXPECT_EQ(board_height, c.ranks);
        EXPECT_EQ(g->board.large_board, c.files != 8 || c.ranks != 8);
        const piece_set& ps = g->piece_set;
        for (int t = 0; t < ps.type_count; ++t) {
            EXPECT_NE(ps.move_descriptor[t], ~0u) << "type " << t;
            EXPECT_NE(ps.capture_descriptor[t], ~0u) << "type " << t;
            // Either descriptor may be 0 on its own; a type fails only when both are, since it
            // could then neither move nor capture.
            EXPECT_NE(ps.move_descriptor[t] | ps.capture_descriptor[t], 0u) << "type " << t << " cannot move";
        }

        EXPECT_TRUE(position_is_consistent(*g));
        // A letter lost while the start position was read would make the two counts differ.
        EXPECT_EQ(pieces_on_board_and_in_hand(*g), letters_in_position(g->start_fen));
        // Kept as the reference for two round trips: reading the start text again, then reading
        // the text written from the position.
        const u64 key = g->board.position_key;
        const i32 psq = g->board.psq_sum;

        set_position(g.get(), g->start_fen.c_str());
        EXPECT_TRUE(captured_errors.empty()) << captured_errors;
        EXPECT_EQ(g->board.position_key, key);
        EXPECT_EQ(g->board.psq_sum, psq);

        const std::string written = format_fen(g.get(), nullptr);
        set_position(g.get(), written.c_str());
        EXPECT_EQ(g->board.position_key, key) << written;
        EXPECT_TRUE(position_is_consistent(*g));
    }
}

TEST(BuiltinVariants, FirstPlyMoveCounts) {
    for (const builtin_case& c : builtin_cases) {
        game_ptr g = start_setup(c.setup);
        EXPECT_EQ(static_cast<int>(legal_moves_of(g.get()).size()), c.first_ply_moves) << c.display_name;
    }
}

TEST(BuiltinVariants, NamesFindTheirSetupsExactly) {
    for (const builtin_case& c : builtin_cases) {
        // A row without a name is left out, because looking up a null name returns null and not
        // its set-up.
        if (c.lookup_name) {
            EXPECT_EQ(find_variant_setup(c.lookup_name), c.setup) << c.lookup_name;
        }
    }
    // Case, a trailing blank and a missing last letter each prevent a match. "losers" finds
    // nothing although that set-up is in the table.
    for (const char* other : {"Normal", "normal ", "", "losers", "chess", "fairy", "xiangq"})
        EXPECT_EQ(find_variant_setup(other), nullptr) << other;
    EXPECT_EQ(find_variant_setup(nullptr), nullptr);
}

TEST(BuiltinVariants, ChessPieceTypesComeInTheListedOrder) {
    game_ptr g = start_setup(setup_chess);
    const piece_set& ps = g->piece_set;
    ASSERT_EQ(ps.type_count, 7);
    EXPECT_EQ(type_of(g.get(), 'P'), 5);
    EXPECT_EQ(type_of(g.get(), 'p'), 6);
    // One bit for each type number: 0x0F is types 0 to 3. That leaves out the King, type 4, and
    // both pawn types, 5 and 6.
    EXPECT_EQ(ps.promotion_choices[5], 0x0F);
    EXPECT_EQ(ps.promotion_choices[6], 0x0F);
    // The pawns are worth least and the King, being royal, sorts last.
    EXPECT_EQ(std::min(ps.value_order[0], ps.value_order[1]), 5);
    // The order lists type numbers from the cheapest up. The two pawn types may come either way
    // round, so only the smaller and larger of the first two entries are fixed.
    EXPECT_EQ(std::max(ps.value_order[0], ps.value_order[1]), 6);
    EXPECT_EQ(ps.value_order[6], 4);
}

TEST(BuiltinVariants, RandomGamesKeepTheBoardConsistent) {
    for (const builtin_case& c : builtin_cases) {
        // A new game for each row, since playing on changes the position.
        game_ptr g = start_setup(c.setup);
        EXPECT_TRUE(plays_consistently(g.get(), 60, 12345)) << c.display_name;
    }
}

}  // namespace
}  // namespace vexlar::testing
