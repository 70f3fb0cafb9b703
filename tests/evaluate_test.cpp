#include <gtest/gtest.h>

#include <cstdlib>

#include "analysis_fixtures.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "placement.h"
#include "search/eval_tables.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "variants/setups.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

// Orthodox chess with fresh hash tables: the built-in set-up on 8 files,
// the same pieces analysed on a wider board for the large layout.
// Values: Q 950, R 500, B 325, N 320, P 100.
game_ptr evaluated_chess(int files = 8) {
    // What the front end builds at start-up.
    static const bool keys_ready = (init_attack_tables_64(), init_zobrist_keys(), true);
    (void)keys_ready;
    game_ptr g(nullptr, destroy_game);
    if (files == 8) {
        g.reset(setup_chess());
    } else {
        g = analysed_chess(files, 8);
        init_evaluation_tables(g.get());
    }
    resize_transposition_table(g.get(), 1024);
    start_new_game(g.get());
    return g;
}

constexpr i32 open_window = 32000;

i16 evaluate_fen(game* g, const char* fen, i32 alpha = -open_window, i32 beta = open_window) {
    parse_fen(g, fen);
    return evaluate_position(g, g->board.side_to_move, alpha, beta);
}

bool cached(game* g) { return probe_eval_cache(g->eval_cache, g->board.position_key) != nullptr; }

void set_fifty_counter(game* g, int plies) { g->halfmove_history[g->ply_count] = static_cast<u8>(plies); }

struct term_case {
    const char* pieces;
    i32 expected;
};

// One term of each case's position, the kings added, on both layouts.
template <std::size_t N>
void expect_term(i32 evaluation_terms::*term, const char* kings, const term_case (&cases)[N]) {
    for (int files : {8, 10}) {
        game_ptr g = evaluated_chess(files);
        for (const term_case& c : cases) {
            place_pieces(g.get(), (std::string(kings) + " " + c.pieces).c_str());
            EXPECT_EQ(evaluate_position_terms(g.get()).*term, c.expected) << c.pieces << ", " << files << " files";
        }
    }
}

// White a knight up in an opening position.
const char* knight_up = "r1bqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3";

}  // namespace

TEST(Evaluation, CacheHitIsScaledForTheFiftyMoveRuleBeforeTheTempo) {
    game_ptr g = evaluated_chess();
    const i16 first = evaluate_fen(g.get(), knight_up);
    const i32 s = first - 5;
    ASSERT_GT(s, 100);
    ASSERT_TRUE(cached(g.get()));
    EXPECT_EQ(probe_eval_cache(g->eval_cache, g->board.position_key)->score, s);

    const struct {
        int counter;
        i32 expected;
    } cases[] = {{80, s + 5}, {81, s + 5}, {90, s * 11 / 20 + 5}, {100, s / 20 + 5}, {101, 5}, {120, 5}, {255, 5}};
    for (const auto& c : cases) {
        set_fifty_counter(g.get(), c.counter);
        EXPECT_EQ(evaluate_position(g.get(), 0, -open_window, open_window), c.expected) << c.counter;
        EXPECT_EQ(evaluate_position(g.get(), 1, -open_window, open_window), 10 - c.expected) << c.counter;
    }
}

TEST(Evaluation, PositionsDifferingInCastlingRightsShareTheCacheEntry) {
    const char* with_rights = "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R w KQ - 0 8";
    const char* without_rights = "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R w - - 0 8";
    game_ptr g = evaluated_chess();
    const i16 first = evaluate_fen(g.get(), with_rights);
    EXPECT_EQ(evaluate_fen(g.get(), without_rights), first);
    game_ptr fresh = evaluated_chess();
    EXPECT_NE(evaluate_fen(fresh.get(), without_rights), first);  // white's pending castling costs 7
}

TEST(Evaluation, LazyExitAnswersFromMaterialOnly) {
    game_ptr g = evaluated_chess();
    const char* queen_up = "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    EXPECT_EQ(evaluate_fen(g.get(), queen_up, -100, 100), 955);
    EXPECT_FALSE(cached(g.get()));
    EXPECT_EQ(evaluate_fen(g.get(), "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -100, 100), -945);

    // Material within 500 of the window: the whole evaluation runs.
    evaluate_fen(g.get(), "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -1000, -900);
    EXPECT_TRUE(cached(g.get()));
    // A side with only two pieces: never a lazy answer.
    for (const char* fen : {"4k3/8/8/8/8/8/3n4/QQ2K3 w - - 0 1", "qq2k3/3N4/8/8/8/8/8/4K3 b - - 0 1"}) {
        EXPECT_NE(evaluate_fen(g.get(), fen, -100, 100), 2 * 950 - 320 + 5) << fen;
        EXPECT_TRUE(cached(g.get())) << fen;
    }
}

TEST(Evaluation, NoWinningChancesGivePieceSquareSumOverSixteenWithoutTempo) {
    game_ptr g = evaluated_chess();
    EXPECT_EQ(evaluate_fen(g.get(), "4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0);
    EXPECT_FALSE(cached(g.get()));
    // A lone knight cannot mate; its square is worth 21 on e4.
    EXPECT_EQ(evaluate_fen(g.get(), "4k3/8/8/8/4N3/8/8/4K3 w - - 0 1"), 21 / 16);
    EXPECT_EQ(evaluate_fen(g.get(), "4k3/8/8/8/4N3/8/8/4K3 b - - 0 1"), -(21 / 16));
    EXPECT_FALSE(cached(g.get()));
}

TEST(Evaluation, WhereABareKingLosesAnyPieceLeftCanWin) {
    // Shatranj: two knights cannot mate, but they can take the last elephant
    // and bare the king, which wins; the ending is no draw.
    init_attack_tables_64();
    init_zobrist_keys();
    game_ptr g(setup_shatranj(), destroy_game);
    resize_transposition_table(g.get(), 1024);
    start_new_game(g.get());
    EXPECT_GT(evaluate_fen(g.get(), "8/8/8/3ke3/8/8/2NN4/3K4 w - - 0 1"), 100);
    EXPECT_LT(evaluate_fen(g.get(), "8/8/8/3ke3/8/8/2NN4/3K4 b - - 0 1"), -100);
    EXPECT_LT(evaluate_fen(g.get(), "8/8/8/3ke3/8/8/8/3K4 w - - 0 1"), -100);
    // In chess the same knights still have no winning chances.
    game_ptr chess = evaluated_chess();
    EXPECT_LT(std::abs(evaluate_fen(chess.get(), "8/8/8/3k4/8/8/2NN4/3K4 w - - 0 1")), 20);
}

TEST(Evaluation, FewPiecesAndLevelMaterialFavourNeitherSide) {
    game_ptr g = evaluated_chess();
    EXPECT_EQ(evaluate_fen(g.get(), "4k3/p7/8/8/8/8/P7/4K3 w - - 0 1"), 5);
    EXPECT_EQ(evaluate_fen(g.get(), "4k3/p7/8/8/8/8/P7/4K3 b - - 0 1"), 5);
}

TEST(Evaluation, RookMopUpDrivesTheLoneKingToTheEdgeAndBringsTheKingClose) {
    game_ptr g = evaluated_chess();
    // 500 for the rook, 84 for the corner's distance from the centre, 8 per
    // step between the kings; no tempo.
    const i16 corner_close = evaluate_fen(g.get(), "k7/8/1K6/8/8/8/8/7R w - - 0 1");
    EXPECT_EQ(corner_close, 500 + 84 - 8 * 2);
    EXPECT_EQ(evaluate_fen(g.get(), "k7/8/1K6/8/8/8/8/7R b - - 0 1"), -corner_close);
    EXPECT_FALSE(cached(g.get()));
    const i16 corner_far = evaluate_fen(g.get(), "k7/8/8/8/4K3/8/8/7R w - - 0 1");
    const i16 centre_close = evaluate_fen(g.get(), "8/8/8/3k4/8/3K4/8/7R w - - 0 1");
    EXPECT_GT(corner_close, corner_far);
    EXPECT_GT(corner_close, centre_close);
    EXPECT_EQ(evaluate_fen(g.get(), "K7/8/1k6/8/8/8/8/7r w - - 0 1"), -corner_close);

    // With a lone-king rule of its own the variant gets no mop-up term.
    g->rule_scores.lone_king_score = -16000;
    evaluate_fen(g.get(), "k7/8/1K6/8/8/8/8/7R w - - 0 1");
    EXPECT_TRUE(cached(g.get()));
}

TEST(Evaluation, BishopAndKnightMateIsSteeredToTheBishopsCorners) {
    game_ptr g = evaluated_chess();
    auto score = [&](const char* bishop, const char* lone_king) {
        place_pieces(g.get(), (std::string("Kd4 Ng1 B") + bishop + " k" + lone_king).c_str());
        g->board.material[0] = 645;
        g->board.position_key = 0x5eed;
        return evaluate_position(g.get(), 0, -open_window, open_window);
    };
    for (const char* dark_bishop : {"c1", "e3"}) {
        EXPECT_GT(score(dark_bishop, "a1"), score(dark_bishop, "a8"));
        EXPECT_GT(score(dark_bishop, "h8"), score(dark_bishop, "h1"));
    }
    for (const char* light_bishop : {"f1", "d3"}) {
        EXPECT_GT(score(light_bishop, "a8"), score(light_bishop, "a1"));
        EXPECT_GT(score(light_bishop, "h1"), score(light_bishop, "h8"));
    }
    // Corner a1, dark bishop: the diagonal distance 35 weighs ten times.
    EXPECT_EQ(score("c1", "a1"), 645 + 84 + 350 - 8 * 3);
}

TEST(EvaluationTerms, PawnStructureOnBothLayouts) {
    // Advance 2 per rank; passed: the rank power scaled by the promotion gain
    // of 128; doubled: -5 for the rear pawn.
    const term_case cases[] = {
        {"Pe2 Pe4", -5 + (2 + 3) + (6 + 15)},
        {"Pe2 Pd4", (2 + 3) + (6 + 15)},
        {"pe7 pe5", 5 - (2 + 3) - (6 + 15)},
        {"Pe6", 10 + 33},
        {"pe3", -(10 + 33)},
        {"Pe6 pe7", 0},               // each blocks the other
        {"Pe6 pd7", 10 + 33 - (2 + 3)},  // d7 does not stop e6
        {"Pe5 pd7", 8 - 2},           // neither is passed
    };
    expect_term(&evaluation_terms::pawn_structure, "Ka1 kh8", cases);
}

TEST(EvaluationTerms, RooksOnOpenFilesSeventhRankAndDoubledSliders) {
    const term_case cases[] = {
        {"Rd1", 20},        // open file
        {"Rd1 pd6", 5},     // only an enemy pawn: half-open
        {"Rd1 Pd2", 0},     // own pawn
        {"Rd1 Rd3", 45},    // two on one file
        {"Rd7", 35},        // seventh rank
        {"rd8", -20},
        {"rd2", -35},
        {"Bb2 Bd4", 2},     // two bishops on one diagonal
        {"Bb2 Bc1", 2},     // on one anti-diagonal
        {"bb7 bd5", -2},
    };
    expect_term(&evaluation_terms::lines, "Kh1 ka8", cases);
}

TEST(EvaluationTerms, RookPawnWithTheWrongBishopAgainstAKingThatHoldsTheCorner) {
    game_ptr g = evaluated_chess();
    const struct {
        const char* pieces;
        bool royal_contact;
        i32 material;
    } cases[] = {
        {"Ke4 Bc1 Pa5 ka8", true, 0},     // dark bishop, light promotion square
        {"Ke4 Bc1 Pa5 kb7", true, 0},     // the king guards the corner
        {"Ke4 Bf1 Pa5 ka8", true, 425},   // the right bishop
        {"Ke4 Bc1 Pa5 ke8", true, 425},   // the king is too far
        {"Ke4 Bc1 Pb5 kb8", true, 425},   // not a rook pawn
        {"Ke4 Bc1 Pa5 ka8", false, 425},  // the variant's kings may not touch
        {"ke5 bf8 ph4 Kh1", true, 0},     // black's wrong bishop: h1 is light
    };
    for (const auto& c : cases) {
        place_pieces(g.get(), c.pieces);
        g->board.material[0] = g->board.material[1] = 0;
        for (int s = 0; s < 2; ++s)
            for_each_square(g->board.side_set[s].small, [&](int q) {
                g->board.material[s] += g->piece_set.piece_value[g->board.square_piece[q]];
            });
        if (c.royal_contact) g->board.rule_flags |= rule_royal_contact;
        else g->board.rule_flags &= ~rule_royal_contact;
        EXPECT_EQ(std::abs(evaluate_position_terms(g.get()).material), c.material) << c.pieces;
    }
}

TEST(EvaluationTerms, KingCentreAndSafety) {
    game_ptr g = evaluated_chess();
    // Few piece types on one side: royal pieces go to the centre, no safety term.
    parse_fen(g.get(), "k7/p7/8/8/4K3/8/8/R7 w - - 0 1");
    evaluation_terms t = evaluate_position_terms(g.get());
    EXPECT_EQ(t.king_safety, 0);
    EXPECT_EQ(t.king_centre, 2 * (centre_table[sq("e4")] - centre_table[sq("a8")]));

    // Middle game: each king pays for standing in the centre, and the king
    // whose shelter is gone and which the queen and rook eye pays for danger.
    parse_fen(g.get(), "r1b1kb1r/pppp1ppp/2n2n2/4q3/8/2N2N2/PPPP2PP/R1BQKB1R w KQkq - 0 6");
    t = evaluate_position_terms(g.get());
    EXPECT_EQ(t.king_centre, -centre_table[sq("e1")] + centre_table[sq("e8")]);
    EXPECT_LT(t.king_safety, 0);
    parse_fen(g.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    t = evaluate_position_terms(g.get());
    EXPECT_EQ(t.king_safety, 0);
    EXPECT_EQ(t.king_centre, 0);

    // A queen that eyes the row two ranks in front of the king adds one to
    // its danger: king_safety_table[1] = 2, times black's attack potential
    // 96 squared over 9216.
    parse_fen(g.get(), "rnb1kbnr/pppppppp/8/8/q7/8/5PPP/RNB3K1 w kq - 0 1");
    const i32 aside = evaluate_position_terms(g.get()).king_safety;
    parse_fen(g.get(), "rnb1kbnr/pppppppp/8/8/8/q7/5PPP/RNB3K1 w kq - 0 1");
    EXPECT_EQ(evaluate_position_terms(g.get()).king_safety, aside - 2);
}

TEST(EvaluationTerms, HangingPieces) {
    // An eighth of the value of an undefended piece, or of the difference
    // to each cheaper type that attacks a defended one.
    const term_case cases[] = {
        {"Ne5 pd6", -320 / 8},
        {"Ne5 Pd4 pd6", -(320 - 100) / 8},
        {"Ne5 Pd4 bc7", 0},  // the attacker is worth more
        {"Rd5 Pe4 pc6 nb6", -(500 - 100) / 8 - (500 - 320) / 8},
        {"nd4 Pe3", 320 / 8},
        {"Nb7", 0},  // only the king attacks it
    };
    expect_term(&evaluation_terms::hanging, "Kh1 ka8", cases);
}

TEST(EvaluationTerms, DevelopmentAndCastling) {
    game_ptr g = evaluated_chess();
    parse_fen(g.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    g->root_board = g->board;
    EXPECT_EQ(evaluate_position_terms(g.get()).development, 0);

    // White has lost both rights since the search started: -15; black's
    // pending castling +7; two white rooks no longer unmoved, 4 each.
    parse_fen(g.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1");
    EXPECT_EQ(evaluate_position_terms(g.get()).development, 8 - 15 + 7);
    g->root_board = g->board;  // already lost when the search started
    EXPECT_EQ(evaluate_position_terms(g.get()).development, 8 + 7);

    // Castled: no loss, nothing pending; the h1 rook has moved.
    parse_fen(g.get(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    g->root_board = g->board;
    move_list list{};
    generate_moves(list, g->board, 0);
    const int castle = find_move_by_squares(&list, sq("e1"), sq("g1"));
    ASSERT_GE(castle, 0);
    make_move(g.get(), list.moves[castle]);
    EXPECT_EQ(evaluate_position_terms(g.get()).development, 4 * (2 - 1) + 7);
}
