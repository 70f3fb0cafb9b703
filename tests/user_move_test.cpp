#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/move_text.h"
#include "capture_output.h"
#include "frontend_fixture.h"
#include "random_games.h"
#include "variant_checks.h"
#include "variants/setups.h"
#include "xboard/command_loop.h"
#include "xboard/protocol.h"
#include "xboard/user_move.h"

namespace vexlar::testing {
namespace {

// The text an interface sends back for a move the engine announced: the
// move line without "move ", cleaned as the command loop cleans a line.
std::string echoed_text(const game& g, move m) {
    std::string line = format_move_line(g, m).substr(5);
    return clean_line(line.data());
}

// The kinds of move the walk met, so that a walk that never reached one
// cannot pass for having checked it.
struct move_kinds {
    int low_castlings = 0, high_castlings = 0, drops = 0, promotions = 0, declined = 0, en_passant = 0;
};

void count_kind(move m, const std::vector<move>& legal, move_kinds& seen) {
    if (is_castling_shape(m)) {
        (castles_toward_last_file(m) ? seen.high_castlings : seen.low_castlings)++;
    } else if (is_drop_shape(m)) {
        ++seen.drops;
    } else if (takes_promotion_letter(m)) {
        ++seen.promotions;
    } else if (is_capture_shape(m) && element_square(move_element_at(m, 1)) != move_to_square(m)) {
        ++seen.en_passant;
    } else {
        for (const move other : legal)
            if (other != m && move_from_square(other) == move_from_square(m) &&
                move_to_square(other) == move_to_square(m) && takes_promotion_letter(other)) {
                ++seen.declined;
                break;
            }
    }
}

// Random play rarely clears the long side for castling; the first game of
// a walk starts with every square that castling needs emptied.
template <class S>
void clear_castling_lanes(game* g) {
    const castling_masks<S>& c = castling<S>();
    for (int kind = 0; kind < 2; ++kind)
        for (int side = 0; side < 2; ++side) {
            S lane = c.castle_empty_mask[kind][side] & ~c.castle_unmoved_mask[kind][side];
            while (lane) remove_piece(g->board, pop_first_square(lane));
        }
    // Read back, so that keys and material agree with the pieces left.
    char fen[4096];
    parse_fen(g, format_fen(g, fen));
}

// Random legal games; in every position each legal move, typed as the
// engine prints it, must make exactly that move.
::testing::AssertionResult every_move_enterable(variant_setup setup, u64 seed, int games, int plies,
                                                move_kinds& seen, const char* fen = nullptr) {
    for (int n = 0; n < games; ++n) {
        game_ptr g = start_setup(setup);
        if (!g) return ::testing::AssertionFailure() << "no game";
        if (fen) set_position(g.get(), fen);
        apply_xboard_square_names();
        if (n == 0 && !fen) {
            if (g->board.large_board) clear_castling_lanes<large_bitboard>(g.get());
            else clear_castling_lanes<bitboard>(g.get());
        }
        sample_random random{seed + static_cast<u64>(n)};
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<move> legal = legal_moves_of(g.get());
            for (const move m : legal) {
                const std::string text = echoed_text(*g, m);
                const u64 before = g->ply_count;
                if (!parse_and_make_user_move(g.get(), text.c_str()))
                    return ::testing::AssertionFailure() << '"' << text << "\" refused at ply " << ply;
                const move made = g->move_history[before];
                unmake_move(g.get());
                if (made != m) {
                    char wanted[256], got[256];
                    return ::testing::AssertionFailure()
                           << '"' << text << "\" made " << format_move_long_algebraic(made, got) << " instead of "
                           << format_move_long_algebraic(m, wanted) << " at ply " << ply;
                }
                count_kind(m, legal, seen);
            }
            if (!play_random_legal_move(g.get(), random)) break;
        }
    }
    return ::testing::AssertionSuccess();
}

class UserMove : public FrontEnd {};

// The move the text made, in long algebraic form; "" when none was made.
std::string made_move(game* g, const char* text, std::string& errors) {
    const u64 before = g->ply_count;
    bool made = false;
    errors = capture_output(2, [&] { made = parse_and_make_user_move(g, text); });
    if (!made) return g->ply_count == before ? "" : "changed without a move";
    char buffer[256];
    return format_move_long_algebraic(g->move_history[before], buffer);
}

TEST_F(UserMove, TextsSelectTheirMovesOrAreRefused) {
    constexpr const char* chess_start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    constexpr const char* promotions = "q1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
    constexpr const char* castlings = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    constexpr const char* janus_castlings = "r3k4r/10/10/10/10/10/10/R3K4R w KQkq - 0 1";
    constexpr const char* grand_pawn = "r8r/1nb1kmcbn1/10/4P5/10/10/10/10/1NB1KMCBN1/R8R w - - 0 1";
    constexpr const char* pocket = "4k3/8/8/8/8/8/8/4K3[N] w - - 0 1";
    // list: the refusal writes the possible moves to standard error.
    const struct {
        variant_setup setup;
        const char* fen;
        bool xboard;
        const char* text;
        const char* made;
        bool list;
    } cases[] = {
        {setup_chess, chess_start, true, "e2e4", " e2-e4", false},
        {setup_chess, chess_start, true, "  g1f3", "Ng1-f3", false},
        {setup_chess, chess_start, true, "e2e5", "", true},
        {setup_chess, chess_start, true, "", "", false},
        {setup_chess, chess_start, true, "e", "", true},
        {setup_chess, chess_start, true, "e2", "", true},
        {setup_chess, chess_start, true, "N@", "", true},
        {setup_chess, chess_start, true, "i2i3", "", true},
        {setup_chess, chess_start, true, "a9a8", "", true},
        {setup_chess, chess_start, true, "a0a1", "", true},
        {setup_chess, chess_start, true, "O-O", "", true},
        {setup_chess, chess_start, true, "O-", "", true},
        // Plain promotions need their letter, in either case.
        {setup_chess, promotions, true, "b7b8", "", false},
        {setup_chess, promotions, true, "b7b8q", " b7-b8Q", false},
        {setup_chess, promotions, true, "b7b8Q", " b7-b8Q", false},
        {setup_chess, promotions, true, "b7b8k", "", false},
        // Taking a knight and becoming one arrives as the type taken, and is
        // a promotion all the same; it is listed before the others.
        {setup_chess, promotions, true, "b7c8q", " b7xc8Q", false},
        {setup_chess, promotions, true, "b7c8n", " b7xc8N", false},
        {setup_chess, promotions, true, "b7c8", "", false},
        {setup_chess, promotions, true, "b7a8q", " b7xa8Q", false},
        // An optional promotion is declined without a letter.
        {setup_grand_chess, grand_pawn, false, "e7e8", " e7-e8", false},
        {setup_grand_chess, grand_pawn, false, "e7e8q", " e7-e8Q", false},
        {setup_chess, castlings, true, "O-O", "O-O", false},
        {setup_chess, castlings, true, "O-O-O", "O-O-O", false},
        // Check and mate marks leave the side of the castling as it is.
        {setup_chess, castlings, true, "O-O+", "O-O", false},
        {setup_chess, castlings, true, "O-O#", "O-O", false},
        {setup_chess, castlings, true, "O-O-O+", "O-O-O", false},
        {setup_chess, castlings, true, "O-O-O#", "O-O-O", false},
        // The Janus king castles to b1 by "O-O" and to i1 by "O-O-O".
        {setup_janus_chess, janus_castlings, true, "O-O", "O-O", false},
        {setup_janus_chess, janus_castlings, true, "O-O-O", "O-O-O", false},
        {setup_janus_chess, janus_castlings, true, "O-O+", "O-O", false},
        {setup_janus_chess, janus_castlings, true, "O-O-O+", "O-O-O", false},
        {setup_pocket_knight_chess, pocket, true, "N@e4", "N@e4", false},
        {setup_pocket_knight_chess, pocket, true, "n@e4", "N@e4", false},
        {setup_pocket_knight_chess, pocket, true, "B@e4", "", true},
        {setup_pocket_knight_chess, pocket, true, "N@e9", "", true},
        {setup_pocket_knight_chess, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, "N@e4", "", true},
        // Pawns, written with a blank, are dropped by their FEN letter.
        {setup_pocket_knight_chess, "4k3/8/8/8/8/8/8/4K3[Pp] w - - 0 1", true, "P@e4", " @e4", false},
        {setup_pocket_knight_chess, "4k3/8/8/8/8/8/8/4K3[Pp] b - - 0 1", true, "P@e5", " @e5", false},
        {setup_pocket_knight_chess, "4k3/8/8/8/8/8/8/4K3[Pp] b - - 0 1", true, "p@e5", " @e5", false},
        // A move into check is refused, without the list: the text named a move.
        {setup_chess, "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", true, "e1d2", "", false},
        // Ten ranks: from 0 in XBoard mode, from 1 at the console, where
        // the tenth rank takes two digits.
        {setup_xiangqi, nullptr, true, "a0a1", "Ra0-a1", false},
        {setup_xiangqi, nullptr, true, "a1a2", "", true},
        {setup_xiangqi, nullptr, false, "a1a2", "Ra1-a2", false},
        {setup_xiangqi, "3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1", false, "a1a10", "Ra1-a10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + (c.fen ? c.fen : "the start position"));
        game_ptr g = start_setup(c.setup);
        if (c.fen) set_position(g.get(), c.fen);
        xboard_mode = c.xboard;
        init_square_names(board_width, board_height);
        apply_xboard_square_names();
        std::string errors;
        EXPECT_EQ(made_move(g.get(), c.text, errors), c.made);
        EXPECT_EQ(errors.rfind("# Legal moves: ", 0) == 0, c.list) << errors;
    }
}

// The board field of the position's FEN.
std::string placement_of(game* g) {
    char fen[4096];
    const std::string text = format_fen(g, fen);
    return text.substr(0, text.find(' '));
}

// In shuffled arrays a castling is typed by the side of its rook, "O-O" for
// the rook on the king's h-side, and leaves king and rook on the squares of
// that castling, whichever way and however far the king goes. The squares
// of a king's step mean the step, also where a castling has them too.
TEST_F(UserMove, CastlingByNameInShuffledArrays) {
    const struct {
        variant_setup setup;
        const char* fen;
        const char* text;
        const char* placement;  // the board after the move, "" for a refusal
    } cases[] = {
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "O-O", "rk5r/8/8/8/8/8/8/R4RK1"},
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "O-O-O", "rk5r/8/8/8/8/8/8/2KR3R"},
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "O-O", "r4rk1/8/8/8/8/8/8/RK5R"},
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "O-O-O", "2kr3r/8/8/8/8/8/8/RK5R"},
        {setup_chess, "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", "b1c1", "rk5r/8/8/8/8/8/8/R1K4R"},
        // The king stays where it is.
        {setup_chess, "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "O-O", "1r4kr/8/8/8/8/8/8/1R3RK1"},
        {setup_chess, "1r4kr/8/8/8/8/8/8/1R4KR b HBhb - 0 1", "O-O", "1r3rk1/8/8/8/8/8/8/1R4KR"},
        {setup_chess, "1rk4r/8/8/8/8/8/8/1RK4R w HBhb - 0 1", "O-O-O", "1rk4r/8/8/8/8/8/8/2KR3R"},
        // King and rook swap.
        {setup_chess, "4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RKR1 w GEge - 0 1", "O-O",
         "4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RRK1"},
        {setup_chess, "2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R b HChc - 0 1", "O-O-O",
         "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R"},
        // The rook's square d1 is taken: refused, and the knight stays.
        {setup_chess, "rk5r/8/8/8/8/8/8/RK1N3R w A - 0 1", "O-O-O", ""},
        // Ten files.
        {setup_capablanca_chess, "rk7r/10/10/10/10/10/10/RK7R w JAja - 0 1", "O-O", "rk7r/10/10/10/10/10/10/R6RK1"},
        {setup_capablanca_chess, "rk7r/10/10/10/10/10/10/RK7R b JAja - 0 1", "O-O-O",
         "2kr5r/10/10/10/10/10/10/RK7R"},
    };
    xboard_mode = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.fen);
        game_ptr g = start_setup(c.setup);
        set_position(g.get(), c.fen);
        apply_xboard_square_names();
        const std::string before = placement_of(g.get());
        std::string errors;
        const bool made = !made_move(g.get(), c.text, errors).empty();
        EXPECT_EQ(made, *c.placement != 0);
        EXPECT_EQ(placement_of(g.get()), made ? c.placement : before);
        EXPECT_TRUE(position_is_consistent(*g));
    }
}

TEST_F(UserMove, PawnDropsAreSentWithTheirFenLetter) {
    game_ptr g = start_setup(setup_pocket_knight_chess);
    set_position(g.get(), "4k3/8/8/8/8/8/8/4K3[Pp] b - - 0 1");
    const int black_pawn = find_type_by_symbol(g->piece_set, 'p');
    EXPECT_EQ(format_move_line(*g, make_drop(black_pawn, 1, sq("e5"))), "move P@e5\n");
}

// XBoard turns a bare move into the zone into a promotion to its first
// choice, and writes the mover's own letter for a promotion declined: a Grand
// pawn that takes on its eighth rank and stays a pawn.
TEST_F(UserMove, DeclinedPromotionCarriesTheMoversLetter) {
    game_ptr g = start_setup(setup_grand_chess);
    set_position(g.get(), "4k5/10/10/10/10/10/4p5/3N6/10/4K5 b - - 0 1");
    xboard_mode = true;
    init_square_names(board_width, board_height);
    apply_xboard_square_names();
    move_list list;
    generate_moves(list, g->board, g->board.side_to_move);
    std::vector<std::string> lines;
    for (int i = 0; i < list.count; ++i)
        if (move_to_square(list.moves[i]) == 2 * 10 + 3) lines.push_back(format_move_line(*g, list.moves[i]));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "move e3d2p\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "move e3d2q\n"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "move e3d2 \n"), lines.end());
    std::string errors;
    EXPECT_EQ(made_move(g.get(), "e3d2p", errors), " e3xd2");
}

TEST_F(UserMove, RefusalListsEveryGeneratedMove) {
    game_ptr g = start_setup(setup_chess);
    std::string errors;
    EXPECT_EQ(made_move(g.get(), "e2e5", errors), "");
    EXPECT_EQ(errors.back(), '\n');
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '-'), 20) << errors;  // one in each move's text
}

class EveryLegalMove : public FrontEnd {};

TEST_F(EveryLegalMove, CanBeTypedAsTheEnginePrintsIt) {
    // The kinds each variant has and the walk must meet: castling toward
    // both sides, drops, promotions, declined optional promotions and en
    // passant.
    const struct {
        const char* name;
        variant_setup setup;
        bool castling, drops, promotions, declined, en_passant;
    } cases[] = {
        {"chess", setup_chess, true, false, true, false, true},
        {"courier", setup_courier_chess, false, false, true, false, false},
        {"knightmate", setup_knightmate, true, false, true, false, true},
        {"maharaja", setup_maharaja, true, false, true, false, false},
        {"makruk", setup_makruk, false, false, true, false, false},
        {"shatranj", setup_shatranj, false, false, true, false, false},
        {"indian grand", setup_indian_grand_chess, false, false, true, true, false},
        {"janus", setup_janus_chess, true, false, true, false, true},
        {"capablanca", setup_capablanca_chess, true, false, true, false, true},
        {"gothic", setup_gothic_chess, true, false, true, false, true},
        {"amazon", setup_amazon_chess, true, false, true, false, true},
        {"berolina", setup_berolina_chess, true, false, true, false, true},
        {"pocket knight", setup_pocket_knight_chess, true, true, true, false, true},
        {"xiangqi", setup_xiangqi, false, false, false, false, false},
        {"grand", setup_grand_chess, false, false, true, true, true},
        {"burmese", setup_burmese_chess, false, true, true, true, false},
        {"spartan", setup_spartan_chess, true, false, true, false, false},
        {"losers", setup_losers_chess, false, false, true, false, false},
    };
    for (const bool xboard : {true, false}) {
        xboard_mode = xboard;
        for (const auto& c : cases) {
            game_ptr g = start_setup(c.setup);
            // At the console only boards of ten ranks name their squares
            // otherwise.
            if (!xboard && board_height < 10) continue;
            SCOPED_TRACE(std::string(c.name) + (xboard ? " (xboard)" : " (console)"));
            move_kinds seen;
            EXPECT_TRUE(every_move_enterable(c.setup, 1, 6, 160, seen));
            EXPECT_EQ(seen.low_castlings > 0 && seen.high_castlings > 0, c.castling);
            EXPECT_EQ(seen.drops > 0, c.drops);
            EXPECT_EQ(seen.promotions > 0, c.promotions);
            EXPECT_EQ(seen.declined > 0, c.declined);
            EXPECT_EQ(seen.en_passant > 0, c.en_passant);
        }
    }
}

// Shuffled arrays, where a king's step and a castling can share their
// squares, the king may stay or swap with its rook, and a castling's name
// follows its rook.
TEST_F(EveryLegalMove, CanBeTypedFromShuffledArrays) {
    const struct {
        variant_setup setup;
        const char* fen;
    } cases[] = {
        {setup_chess, "rk4nr/pppppppp/8/8/8/8/PPPPPPPP/RK4NR w HAha - 0 1"},
        {setup_chess, "1r2n1kr/pppppppp/8/8/8/8/PPPPPPPP/1R2N1KR w HBhb - 0 1"},
        {setup_chess, "2rkr1n1/pppppppp/8/8/8/8/PPPPPPPP/2RKR1N1 w ECec - 0 1"},
        {setup_chess, "rkq1nr2/pppppppp/8/8/8/8/PPPPPPPP/RKQ1NR2 w FAfa - 0 1"},
        {setup_capablanca_chess, "rk1a3c1r/pppppppppp/10/10/10/10/PPPPPPPPPP/RK1A3C1R w JAja - 0 1"},
    };
    xboard_mode = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        move_kinds seen;
        EXPECT_TRUE(every_move_enterable(c.setup, 3, 6, 60, seen, c.fen));
        EXPECT_GT(seen.low_castlings, 0);
        EXPECT_GT(seen.high_castlings, 0);
    }
}

TEST_F(EveryLegalMove, CanBeTypedInTheSampleFileVariants) {
    variant_file_path = std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini";
    read_variant_names(variant_file_path.c_str());
    ASSERT_FALSE(file_variant_names.empty());
    xboard_mode = true;
    for (selected_file_variant = 0; selected_file_variant < static_cast<int>(file_variant_names.size());
         ++selected_file_variant) {
        SCOPED_TRACE(file_variant_names[selected_file_variant]);
        move_kinds seen;
        EXPECT_TRUE(every_move_enterable(setup_variant_from_file, 7, 4, 200, seen));
    }
}

}  // namespace
}  // namespace vexlar::testing
