// The historic and Asian games: Courier chess, Shatranj, Makruk, Burmese
// chess and Xiangqi.
#include "board/attacks.h"
#include "board/geometry.h"
#include "board/piece_set.h"
#include "search/eval_tables.h"
#include "variants/setup_helpers.h"
#include "variants/setups.h"

namespace vexlar {

namespace {

constexpr const char ferz_leap[] = "leap (1,1)";
constexpr const char alfil_leap[] = "leap (2,2)";
// Forward, both forward diagonals and both backward diagonals.
constexpr const char silver_leap[] = "aleap (0,1)|(1,1)|(1,-1)|(-1,-1)|(-1,1)";

}  // namespace

game* setup_courier_chess() {
    game* g = begin_setup(12, 8);
    add_piece_types(g, {knight(), bishop(), rook(), simple_piece("Ferz", ferz_leap, "F,f", "F"),
                        simple_piece("Elephant", alfil_leap, "E,e", "E"), king(flag_royal),
                        simple_piece("Man", "leap (0,1)|(1,1)", "M,m", "M"),
                        simple_piece("Wazir", "leap (0,1)", "W,w", "W"), white_pawn(0, rank_range_zone(8, 8), "F"),
                        black_pawn(0, rank_range_zone(1, 1), "F")});
    set_piece_values(g, {{"R", 475}, {"B", 350}, {"M", 300}, {"N", 300}, {"W", 125}, {"E", 125}, {"F", 125},
                         {"P", 100}, {"p", 100}});
    complete_setup(g);
    store_variant_texts(g, "rnebmk1wbenr/1ppppp1pppp1/6f5/p5p4p/P5P4P/6F5/1PPPPP1PPPP1/RNEBMK1WBENR w - -", nullptr,
                        "Courier chess");
    // XBoard plays Courier chess from the older array, with the pawns all
    // on their second rank and a Ferz beside the King.
    g->xboard_start_fen = "rnebmkfwbenr/pppppppppppp/12/12/12/12/PPPPPPPPPPPP/RNEBMKFWBENR w - - 0 1";
    return g;
}

game* setup_makruk() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {knight(), simple_piece("Silver general", silver_leap, "S,s", "S"),
                        simple_piece("Boat", "slide (H,V)", "R,r", "R"), simple_piece("Met", ferz_leap, "M,m", "M"),
                        king(flag_royal), white_pawn(0, rank_range_zone(6, 6), "M"),
                        black_pawn(0, rank_range_zone(3, 3), "M")});
    set_piece_values(g, {{"M", 150}, {"R", 500}, {"S", 250}, {"N", 320}, {"P", 100}, {"p", 100}});
    complete_setup(g);
    store_variant_texts(g, "rnsmksnr/8/pppppppp/8/8/PPPPPPPP/8/RNSKMSNR w - -", nullptr, "Makruk");
    return g;
}

game* setup_shatranj() {
    game* g = begin_setup(8, 8);
    add_piece_types(g, {knight(), with_xboard_letter(simple_piece("Elephant", alfil_leap, "E,e", "E"), 'B'), rook(),
                        with_xboard_letter(simple_piece("Ferz", ferz_leap, "F,f", "F"), 'Q'), king(flag_royal),
                        white_pawn(0, rank_range_zone(8, 8), "F"), black_pawn(0, rank_range_zone(1, 1), "F")});
    set_piece_values(g, {{"F", 150}, {"R", 500}, {"E", 125}, {"N", 320}, {"P", 100}, {"p", 100}});
    complete_setup(g);
    store_variant_texts(g, "rnekfenr/pppppppp/8/8/8/8/PPPPPPPP/RNEKFENR w - -", nullptr, "Shatranj");
    // A stalemated or bared King loses.
    g->rule_scores.stalemate_score = -16000;
    g->rule_scores.lone_king_score = -16000;
    return g;
}

game* setup_burmese_chess() {
    game* g = begin_setup(8, 8);
    // A pawn on one of the diagonal promotion squares may become a General
    // (the Ferz) while its side has none, or stay a pawn and move on.
    add_piece_types(g, {knight(), simple_piece("Elephant", silver_leap, "E,e", "E"), rook(),
                        simple_piece("Ferz", ferz_leap, "F,f", "F"), king(flag_royal),
                        white_pawn(0, named_squares_zone("d5 e5 c6 f6 b7 g7 a8 h8"), "F"),
                        black_pawn(0, named_squares_zone("a1 h1 b2 g2 c3 f3 d4 e4"), "F")});
    set_piece_limit(g, 0, "F", 1);
    set_piece_limit(g, 1, "F", 1);
    set_piece_values(g, {{"F", 150}, {"R", 500}, {"E", 250}, {"e", 250}, {"N", 320}, {"P", 100}, {"p", 100}});
    analyse_setup(g);
    piece_set& ps = g->piece_set;
    for (const char letter : {'P', 'p'}) {
        const int pawn = find_type_by_symbol(ps, letter);
        ps.optional_promotion_zone[pawn] = ps.promotion_zone[pawn];
    }
    init_evaluation_tables(g);
    // The pieces start in hand and are placed in the own three ranks: Rooks
    // on the back rank, every other piece in front of it.
    const bitboard back_ranks = rank_masks_64[0] | rank_masks_64[7];
    for (const char* letters : {"K", "F", "R", "E", "e", "N"})
        set_piece_drop_zone(g, letters, letters[0] == 'R' ? ~(board_mask_64 & ~back_ranks) : board_mask_64 & ~back_ranks);
    set_side_drop_zone(g, 0, rank_masks_64[0] | rank_masks_64[1] | rank_masks_64[2]);
    set_side_drop_zone(g, 1, rank_masks_64[5] | rank_masks_64[6] | rank_masks_64[7]);
    g->board.holdings_enabled = 1;
    build_super_piece_reach();
    store_variant_texts(g, "8/8/4pppp/pppp4/4PPPP/PPPP4/8/8[KFRREENNkfrreenn] w - - 0 1",
                        "(PN.R.FE..............Kpn.r.fe..............k) 8x8+6_bughouse", "Burmese chess");
    // The side left without a move loses, stalemated or not, in the search
    // and in the result line alike.
    g->rule_scores.stalemate_score = -16000;
    set_rule_flags(g, rule_drops_first);
    return g;
}

game* setup_xiangqi() {
    game* g = begin_setup(9, 10);
    constexpr const char horse[] = "leap ((0,1)+(1,1))&(2,1)";
    constexpr const char elephant[] = "leap ((1,1)+(1,1))&(2,2)";
    constexpr const char pawn[] = "aleap (0,1)|(-1,0)|(1,0)";
    add_piece_types(g, {simple_piece("Guard", ferz_leap, "A,a", "G"), simple_piece("Horse", horse, "H,h", "H"),
                        simple_piece("Elephant", elephant, "E", "E"), simple_piece("Elephant", elephant, ",e", "E"),
                        rook(), {"Cannon", "slide (H,V)", "hop (H,V)", 0, 0, "", "C,c", "C"},
                        simple_piece("King", "leap (0,1)", "K,k", "K", flag_royal), simple_piece("Pawn", pawn, "P", " "),
                        simple_piece("Pawn", pawn, ",p", " ")});
    const large_bitboard palaces = file_zone("def") & (rank_range_zone(1, 3) | rank_range_zone(8, 10));
    const large_bitboard pawn_files = file_zone("acegi");
    confine_piece_to_zone(g, "A", palaces);
    confine_piece_to_zone(g, "K", palaces);
    confine_piece_to_zone(g, "E", rank_range_zone(1, 5));
    confine_piece_to_zone(g, "e", rank_range_zone(6, 10));
    confine_piece_to_zone(g, "P", rank_range_zone(6, 10) | pawn_files);
    confine_piece_to_zone(g, "p", rank_range_zone(1, 5) | pawn_files);
    set_piece_values(g, {{"R", 950}, {"C", 450}, {"H", 400}, {"A", 150}, {"E", 150}, {"e", 150}, {"P", 175},
                         {"p", 175}});
    complete_setup(g);
    set_rule_flags(g, rule_taboo | rule_checks_hold_fifty_count);
    // The side left without a move loses, stalemated or not.
    g->rule_scores.stalemate_score = -16000;
    // A repetition scores against the side to move when it is not in check:
    // in a perpetual check that is the checking side.
    g->rule_scores.repetition_score = -16500;
    store_variant_texts(g, "rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1", nullptr,
                        "Chinese Chess (XiangQi)");
    return g;
}

}  // namespace vexlar
