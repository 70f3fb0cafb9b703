#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/zobrist.h"
#include "random_games.h"
#include "search/eval_tables.h"
#include "search/evaluate.h"
#include "variants/setups.h"

using namespace vexlar;
using namespace vexlar::testing;

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string swap_case(std::string text) {
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    }
    return text;
}

// Every square name in the text ("e3", "e3e4") on the mirrored rank.
std::string mirror_square_names(const std::string& text, int ranks) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (std::islower(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += text[i++];
            int rank = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) rank = rank * 10 + (text[i++] - '0');
            out += std::to_string(ranks + 1 - rank);
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The colour-mirrored twin of a position: the board turned over (ranks in
// reverse order), white and black exchanged in the pieces, the holdings and
// the castling rights, the other side to move, en-passant squares on the
// mirrored rank; the clocks stay.
std::string mirrored_fen(const std::string& fen) {
    std::vector<std::string> fields = split(fen, ' ');
    std::string& placement = fields[0];
    std::string holdings;
    if (const std::size_t open = placement.find('['); open != std::string::npos) {
        holdings = placement.substr(open);
        placement.erase(open);
    }
    std::vector<std::string> ranks = split(placement, '/');
    while (ranks.size() > 1 && ranks.back().empty()) ranks.pop_back();
    std::string board;
    for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) {
        if (!board.empty()) board += '/';
        board += swap_case(*rank);
    }
    fields[0] = board + swap_case(holdings);
    const int rank_count = static_cast<int>(ranks.size());
    if (fields.size() > 1) fields[1].assign(1, fields[1] == "w" ? 'b' : 'w');
    if (fields.size() > 2) fields[2] = swap_case(fields[2]);
    if (fields.size() > 3) fields[3] = mirror_square_names(fields[3], rank_count);
    std::string out;
    for (const std::string& field : fields) out += (out.empty() ? "" : " ") + field;
    return out;
}

// Positions along seeded random games of legal moves from the start.
std::vector<std::string> sample_fens(game* g, u64 seed) {
    std::vector<std::string> fens;
    sample_random random{seed};
    char buffer[4096];
    for (int n = 0; n < 12; ++n) {
        parse_fen(g, g->start_fen.c_str());
        for (int ply = 0; ply < 300; ++ply) {
            if (ply % 10 == 0) fens.emplace_back(format_fen(g, buffer));
            if (!play_random_legal_move(g, random)) break;
        }
    }
    return fens;
}

i16 evaluate_fen(game* g, const std::string& fen) {
    parse_fen(g, fen.c_str());
    g->root_board = g->board;
    return evaluate_position(g, g->board.side_to_move, -32000, 32000);
}

evaluation_terms terms_of(game* g, const std::string& fen) {
    parse_fen(g, fen.c_str());
    g->root_board = g->board;
    return evaluate_position_terms(g);
}

// The terms that change sign with the colours on every board.
i32 evaluation_terms::*const antisymmetric_terms[] = {
    &evaluation_terms::material,    &evaluation_terms::pawn_structure, &evaluation_terms::lines,
    &evaluation_terms::development, &evaluation_terms::mobility,       &evaluation_terms::king_safety,
    &evaluation_terms::hanging,
};

struct symmetric_variant {
    const char* name;
    variant_setup setup;
};

const symmetric_variant symmetric_variants[] = {
    {"chess", setup_chess},
    {"courier", setup_courier_chess},
    {"knightmate", setup_knightmate},
    {"makruk", setup_makruk},
    {"shatranj", setup_shatranj},
    {"indian grand", setup_indian_grand_chess},
    {"janus", setup_janus_chess},
    {"capablanca", setup_capablanca_chess},
    {"gothic", setup_gothic_chess},
    {"amazon", setup_amazon_chess},
    {"berolina", setup_berolina_chess},
    {"pocket knight", setup_pocket_knight_chess},
    {"xiangqi", setup_xiangqi},
    {"grand", setup_grand_chess},
    {"burmese", setup_burmese_chess},
    {"losers", setup_losers_chess},
};

}  // namespace

TEST(EvaluationSymmetry, MirroredFenSwapsColoursRanksAndSideToMove) {
    EXPECT_EQ(mirrored_fen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[Nn] w Kq e6 0 2"),
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[nN] b kQ e3 0 2");
    EXPECT_EQ(mirrored_fen("rkbqnbkr/pppppppp/8/8/8/8/PPPPPPPP/RKBQNBKR/ w KQkq -"),
              "rkbqnbkr/pppppppp/8/8/8/8/PPPPPPPP/RKBQNBKR b kqKQ -");
    EXPECT_EQ(mirrored_fen("r8r/1nbqkmcbn1/10/10/10/10/10/10/1NBQKMCBN1/R8R b - j9 0 9"),
              "r8r/1nbqkmcbn1/10/10/10/10/10/10/1NBQKMCBN1/R8R w - j2 0 9");
}

// Rules that treat both sides alike must give a position and its mirrored
// twin opposite terms from white's view, and the same score for their sides
// to move. The one exception on the main road is the king-centre term on
// boards with more files than ranks: the centre table measures its rank part
// on the longer side, so it does not read the same from both ends of the
// board. (The mop-up against a lone king is not mirror-exact either on a
// board that is not square: its diagonal distance is measured from the last
// square of the first rank. Nor are Xiangqi endings whose winning chances
// hang on an elephant: each colour's elephant is a type of its own, and only
// one of them is found unable to mate alone. The sampled games reach
// neither.)
TEST(EvaluationSymmetry, MirroredPositionsScoreAlikeInEveryVariantWithSymmetricRules) {
    init_attack_tables_64();
    init_zobrist_keys();
    for (const symmetric_variant& v : symmetric_variants) {
        game* g = v.setup();
        resize_transposition_table(g, 1024);
        start_new_game(g);
        const bool wide = board_width > board_height;
        for (const std::string& fen : sample_fens(g, 7)) {
            const std::string twin = mirrored_fen(fen);
            const i16 score = evaluate_fen(g, fen), twin_score = evaluate_fen(g, twin);
            const evaluation_terms terms = terms_of(g, fen), twin_terms = terms_of(g, twin);
            for (auto term : antisymmetric_terms)
                EXPECT_EQ(terms.*term, -(twin_terms.*term)) << v.name << ": " << fen << " / " << twin;
            if (!wide) {
                EXPECT_EQ(terms.king_centre, -twin_terms.king_centre) << v.name << ": " << fen;
                EXPECT_EQ(score, twin_score) << v.name << ": " << fen << " / " << twin;
            } else {
                const int tolerance = std::abs(terms.king_centre + twin_terms.king_centre) / 4 + 1;
                EXPECT_LE(std::abs(score - twin_score), tolerance) << v.name << ": " << fen << " / " << twin;
                if (std::abs(score) > tolerance) {
                    EXPECT_EQ(score > 0, twin_score > 0) << v.name << ": " << fen;
                }
            }
        }
        destroy_game(g);
    }
}

// Both kings at home on a 10x8 board: the first rank is 4 from the centre's
// peak and the eighth rank 2, so the king-centre term is +2 for white in the
// position and in its twin alike, while every other term changes sign. A
// quarter of it enters the score, which then rounds one way for the
// position and the other for the twin: 90 against 89.
TEST(EvaluationSymmetry, KingCentreOfAWideBoardReadsAlikeFromBothSides) {
    init_attack_tables_64();
    init_zobrist_keys();
    game* g = setup_capablanca_chess();
    resize_transposition_table(g, 1024);
    start_new_game(g);
    const std::string fen = "r1abqkb1nr/ppp1pppppp/2n7/3p1c4/4P5/2N4N2/PPPP1PPPPP/R1ABQKBC1R w - -";
    const std::string twin = mirrored_fen(fen);
    const evaluation_terms terms = terms_of(g, fen), twin_terms = terms_of(g, twin);
    for (auto term : antisymmetric_terms) EXPECT_EQ(terms.*term, -(twin_terms.*term));
    EXPECT_EQ(terms.king_centre, 2);
    EXPECT_EQ(twin_terms.king_centre, 2);
    EXPECT_EQ(evaluate_fen(g, fen), 90);
    EXPECT_EQ(evaluate_fen(g, twin), 89);
    destroy_game(g);
}
