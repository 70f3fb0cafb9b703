#include "board/fen.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/game.h"
#include "board/geometry.h"
#include "board/make_move.h"
#include "board/piece_set.h"
#include "board/zobrist.h"
#include "search/eval_tables.h"

namespace vexlar {

namespace {

const char* skip_blanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

// Squares of the board in the layout in force.
template <class S>
int board_squares() {
    return is_large_v<S> ? board_width * board_height : 64;
}

// A square written as file letter and one rank digit from '1'; -1 when the
// text does not name a square of the board.
int read_square(const char* p) {
    if (!std::islower(static_cast<unsigned char>(p[0])) || !std::isdigit(static_cast<unsigned char>(p[1]))) return -1;
    const int file = p[0] - 'a', rank = p[1] - '1';
    if (file >= board_width || rank < 0 || rank >= board_height) return -1;
    return rank * board_width + file;
}

template <class S>
void lift_piece(game* g, int square) {
    board& b = g->board;
    const S keep = ~single_bit<S>(square);
    const int type = b.square_piece[square];
    const int side = has_bit(slot<S>(b.side_set[0]), square) ? 0 : 1;
    slot<S>(b.side_set[side]) &= keep;
    slot<S>(b.type_set[type]) &= keep;
    slot<S>(b.unmoved_set) &= keep;
    slot<S>(b.royal_set) &= keep;
    b.position_key ^= zobrist_keys[type][side][square];
    b.material[side] -= g->piece_set.piece_value[type];
    b.psq_sum -= piece_square_table[type][side][square];
}

template <class S>
void place_piece(game* g, int side, int type, int square) {
    board& b = g->board;
    const S bit = single_bit<S>(square);
    // A rank written too long runs into the rank above, which is already
    // placed; the later letter takes the square so that the board keeps one
    // piece per square.
    if ((slot<S>(b.side_set[0]) | slot<S>(b.side_set[1])) & bit) lift_piece<S>(g, square);
    slot<S>(b.side_set[side]) |= bit;
    slot<S>(b.type_set[type]) |= bit;
    slot<S>(b.unmoved_set) |= bit;
    if (g->piece_set.piece_flags[type] & flag_royal) slot<S>(b.royal_set) |= bit;
    b.square_piece[square] = static_cast<u8>(type);
    b.position_key ^= zobrist_keys[type][side][square];
    b.material[side] += g->piece_set.piece_value[type];
    b.psq_sum += piece_square_table[type][side][square];
}

// Squares that "K", "Q", "k" or "q" marks.
template <class S>
S castling_letter_squares(int kind, int side) {
    if constexpr (is_large_v<S>) {
        return castling128.castle_unmoved_mask[kind][side];
    } else {
        static constexpr bitboard fixed[2][2] = {{0x11ULL, 0x11ULL << 56}, {0x90ULL, 0x90ULL << 56}};
        return fixed[kind][side];
    }
}

// The side's first rank for white, its last for black.
template <class S>
S back_rank(int side, int width, int height) {
    const int base = side ? (height - 1) * width : 0;
    S rank = 0;
    for (int file = 0; file < width; ++file) rank |= single_bit<S>(base + file);
    return rank;
}

// A castling right stands only while the side's castling piece stands on
// its start square and one of its partners on the partner square; any other
// right is dropped as if those pieces had moved, as other engines and
// interfaces read such a position.
template <class S>
void drop_unfounded_castling_rights(game* g) {
    board& b = g->board;
    S& unmoved = slot<S>(b.unmoved_set);
    const castling_masks<S>& c = castling<S>();
    for (int side = 0; side < 2; ++side) {
        const S kings = castling_pieces<S>(b, side), partners = castling_partners<S>(*g, side);
        for (int kind = 0; kind < 2; ++kind) {
            const S squares = c.castle_unmoved_mask[kind][side];
            if (popcount(squares) != 2 || (squares & ~unmoved)) continue;
            const S home = single_bit<S>(castling_home_square(squares, kind));
            if (!(home & kings)) unmoved &= ~home;
            if (!(squares & ~home & partners)) unmoved &= ~(squares & ~home);
        }
    }
}

// The side's partner nearest the board's edge on its back rank, on the king's
// higher-file side (kind 1) or lower-file side (kind 0) of its castling piece;
// -1 when there is none.
template <class S>
int outermost_partner(const game& g, int side, int kind, int width, int height) {
    const S rank = back_rank<S>(side, width, height);
    const S kings = castling_pieces<S>(g.board, side) & rank;
    if (!kings) return -1;
    const int first = lowest_square(rank), king_file = lowest_square(kings) - first;
    const S partners = castling_partners<S>(g, side);
    for (int file = kind ? width - 1 : 0; kind ? file > king_file : file < king_file; file += kind ? -1 : 1)
        if (has_bit(partners, first + file)) return first + file;
    return -1;
}

template <class S>
void parse_fen_layout(game* g, const char* text) {
    board& b = g->board;
    piece_set& ps = g->piece_set;
    const int squares = board_squares<S>();
    const int width = is_large_v<S> ? board_width : 8;
    const int height = is_large_v<S> ? board_height : 8;

    g->ply_count = 0;
    clear_board(b);
    std::memset(g->repetition_counts, 0, sizeof g->repetition_counts);
    // A text that stops early leaves the clock at 0, not at the last game's.
    if (g->halfmove_history.empty()) reserve_history(g, initial_history_capacity);
    g->halfmove_history[0] = 0;
    g->fifty_state_history[0] = 0;

    const char* p = text;
    int square = (height - 1) * width;
    while (*p && *p != ' ' && *p != '[' && square >= 0) {
        const char c = *p;
        if (c == '/') {
            square -= 2 * width;
            ++p;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            int run = c - '0';
            ++p;
            if (c == '1' && std::isdigit(static_cast<unsigned char>(*p))) run = 10 + (*p++ - '0');
            square += run;
        } else {
            bool white = false;
            const int type = std::isalpha(static_cast<unsigned char>(c)) ? find_type_by_symbol(ps, c, &white) : -1;
            if (type < 0) {
                if (g->error_output) g->error_output("Error: unknown piece type '%c' (bad FEN %s)\n", c, text);
                return;
            }
            // Text that runs past the board places nothing there.
            if (square < squares) place_piece<S>(g, white ? 0 : 1, type, square);
            ++square;
            ++p;
        }
        if (square > 4 * squares) square = 4 * squares;  // keeps absurd runs from overflowing
    }
    // Ranks beyond the board are dropped like squares beyond it, rather than
    // being read as the fields that follow.
    while (*p && *p != ' ' && *p != '[') ++p;

    p = skip_blanks(p);
    if (*p == '[') {
        ++p;
        for (; *p && *p != ']'; ++p) {
            bool white = false;
            const int type = std::isalpha(static_cast<unsigned char>(*p)) ? find_type_by_symbol(ps, *p, &white) : -1;
            if (type >= 0 && b.holdings[type][white ? 0 : 1] < 255) ++b.holdings[type][white ? 0 : 1];
        }
        if (*p == ']') ++p;
        p = skip_blanks(p);
    }

    if (*p) {
        if (*p == 'b') {
            b.side_to_move = 1;
            b.position_key ^= side_key;
        }
        ++p;
    }

    p = skip_blanks(p);
    if (*p && !std::isdigit(static_cast<unsigned char>(*p))) {
        S& unmoved = slot<S>(b.unmoved_set);
        S marked = 0;
        unmoved &= ~slot<S>(b.royal_set);
        for (int kind = 0; kind < 2; ++kind)
            for (int side = 0; side < 2; ++side) unmoved &= ~castling_letter_squares<S>(kind, side);
        // The castling between the side's castling piece on its back rank and
        // the partner on the square given, defined on the spot.
        auto castle_with = [&](int side, int partner) {
            const S kings = castling_pieces<S>(b, side) & back_rank<S>(side, width, height);
            if (!kings || partner < 0 || !has_bit(castling_partners<S>(*g, side), partner)) return;
            const int king = lowest_square(kings);
            const int destination = castle_king_target[king < partner ? 1 : 0][side];
            define_castling(side, king, destination, partner);
            unmoved &= ~slot<S>(b.side_set[side]);
            unmoved &= ~slot<S>(b.type_set[b.square_piece[partner]]);
            marked |= single_bit<S>(king) | single_bit<S>(partner);
        };
        for (; *p && *p != ' '; ++p) {
            const char c = *p;
            if (!std::isalpha(static_cast<unsigned char>(c))) continue;
            const int side = std::isupper(static_cast<unsigned char>(c)) ? 0 : 1;
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (letter == 'k' || letter == 'q') {
                // The castling with the outermost partner on that side of the
                // king, as shuffled arrays write it too: the variant's own
                // castling where the pieces stand on its squares, else one
                // defined for the array.
                const int kind = letter == 'k' ? 1 : 0;
                const int partner = outermost_partner<S>(*g, side, kind, width, height);
                const S squares = castling<S>().castle_unmoved_mask[kind][side];
                if (partner >= 0 && has_bit(squares, partner) && (squares & castling_pieces<S>(b, side)))
                    marked |= squares;
                else castle_with(side, partner);
            } else if (letter - 'a' < width) {
                // A partner's file on the side's back rank.
                castle_with(side, lowest_square(back_rank<S>(side, width, height)) + (letter - 'a'));
            }
        }
        if (*p == ' ') ++p;
        unmoved |= marked;
    }
    slot<S>(b.unmoved_set) &= slot<S>(b.side_set[0]) | slot<S>(b.side_set[1]);
    drop_unfounded_castling_rights<S>(g);

    p = skip_blanks(p);
    if (*p && !std::isdigit(static_cast<unsigned char>(*p))) {
        if (*p == '-') {
            ++p;
        } else {
            const int ep = read_square(p);
            if (std::isalpha(static_cast<unsigned char>(p[0]))) ++p;
            if (std::isdigit(static_cast<unsigned char>(p[0]))) ++p;
            int victim = read_square(p);
            if (victim >= 0) p += 2;
            else victim = ep < 0 ? -1 : ep + (b.side_to_move ? width : -width);
            // An en-passant square or victim off the board would be unusable.
            if (ep > 0 && victim >= 0 && victim < squares) {
                b.ep_square = static_cast<u8>(ep);
                b.ep_victim = static_cast<u8>(victim);
            }
            while (*p && *p != ' ') ++p;
        }
    }

    p = skip_blanks(p);
    int clock = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        clock = clock * 10 + (*p++ - '0');
        if (clock > 255) clock = 255;
    }
    g->halfmove_history[0] = static_cast<u8>(clock);
    // A start in check counts as if the move to it had given check.
    g->fifty_state_history[0] = (b.rule_flags & rule_checks_hold_fifty_count) && royals_attacked<S>(b, b.side_to_move)
                                    ? fifty_in_check | fifty_owes_ply
                                    : 0;

    std::memset(g->repetition_counts, 0, sizeof g->repetition_counts);
    g->repetition_counts[b.position_key & 0xFFFF] = 1;

    if constexpr (!is_large_v<S>) slot<S>(b.unmoved_set) &= 0xFF000000000000FFULL;
}

}  // namespace

std::string check_fen_board(const game* g, const char* text) {
    if (!g || !text) return "no position";
    const int width = g->board.large_board ? board_width : 8;
    const int height = g->board.large_board ? board_height : 8;
    char reason[160];
    int rank = 0, filled = 0;
    bool rank_open = false;
    const char* p = text;
    // A rank is checked when it ends, so that it is named by its number on
    // the board, counted from the top as the text gives them.
    auto rank_fits = [&]() {
        ++rank;
        if (filled == width) return true;
        std::snprintf(reason, sizeof reason, "FEN rank %d from the top has %d squares, the board has %d files", rank,
                      filled, width);
        return false;
    };
    for (; *p && *p != ' ' && *p != '['; ++p) {
        const char c = *p;
        if (c == '/') {
            if (!rank_fits()) return reason;
            filled = 0;
            rank_open = false;
            continue;
        }
        rank_open = true;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            int run = c - '0';
            if (c == '1' && std::isdigit(static_cast<unsigned char>(p[1]))) run = 10 + (*++p - '0');
            filled += run;
        } else if (std::isalpha(static_cast<unsigned char>(c)) && find_type_by_symbol(g->piece_set, c) >= 0) {
            ++filled;
        } else {
            std::snprintf(reason, sizeof reason, "unknown piece type '%c'", c);
            return reason;
        }
        // Keeps the count of an absurd rank from overflowing.
        if (filled > 1000000) filled = 1000000;
    }
    // A "/" after the last rank adds no rank.
    if (rank_open && !rank_fits()) return reason;
    if (rank != height) {
        std::snprintf(reason, sizeof reason, "FEN has %d ranks, the board has %d", rank, height);
        return reason;
    }
    return {};
}

bool parse_fen(game* g, const char* text) {
    if (!g || !text) return false;
    // A text that does not describe the board's squares is refused as a
    // whole: read in part it would replace the game in progress with a
    // position that has pieces on the wrong squares or none at all.
    const std::string problem = check_fen_board(g, text);
    if (!problem.empty()) {
        if (g->error_output) g->error_output("Error: %s (bad FEN %s)\n", problem.c_str(), text);
        return false;
    }
    if (g->variant_castling_taken) restore_castling_definitions(g->variant_castling);
    if (g->board.large_board) parse_fen_layout<large_bitboard>(g, text);
    else parse_fen_layout<bitboard>(g, text);
    return true;
}

namespace {

constexpr std::size_t fen_buffer_size = 4096;

// Appends to a fixed buffer and silently stops at its end.
struct fen_writer {
    char* out;
    std::size_t used = 0;

    void put(char c) {
        if (used + 1 < fen_buffer_size) out[used++] = c;
        out[used] = 0;
    }
    void put(const char* text) {
        while (*text) put(*text++);
    }
    void put_number(unsigned long long n) {
        char digits[24];
        std::snprintf(digits, sizeof digits, "%llu", n);
        put(digits);
    }
};

// A type with letters for one side only has no letter for the other; '?'
// makes such a position fail to read back instead of changing colour.
char fen_letter(const piece_set& ps, int type, int side) {
    if (type >= ps.type_count) return '?';
    const std::string& symbols = ps.piece_symbols[type];
    char letter = 0;
    if (side == 0) {
        letter = symbols.empty() ? 0 : symbols[0];
    } else {
        const std::size_t comma = symbols.find(',');
        if (comma != std::string::npos && comma + 1 < symbols.size()) letter = symbols[comma + 1];
    }
    return std::isalpha(static_cast<unsigned char>(letter)) ? letter : '?';
}

template <class S>
void format_board(const game* g, fen_writer& w) {
    const board& b = g->board;
    const int width = is_large_v<S> ? board_width : 8;
    const int height = is_large_v<S> ? board_height : 8;
    const S white = slot<S>(b.side_set[0]), occupied = white | slot<S>(b.side_set[1]);
    for (int rank = height - 1; rank >= 0; --rank) {
        int run = 0;
        for (int file = 0; file < width; ++file) {
            const int square = rank * width + file;
            if (!has_bit(occupied, square)) {
                ++run;
                continue;
            }
            if (run) w.put_number(static_cast<unsigned>(run));
            run = 0;
            w.put(fen_letter(g->piece_set, b.square_piece[square], has_bit(white, square) ? 0 : 1));
        }
        if (run) w.put_number(static_cast<unsigned>(run));
        if (rank) w.put('/');
    }
}

}  // namespace

const char* format_fen(game* g, char* buffer) {
    static char own_buffer[fen_buffer_size];
    fen_writer w{buffer ? buffer : own_buffer};
    w.out[0] = 0;
    if (!g) return w.out;
    const board& b = g->board;
    if (b.large_board) format_board<large_bitboard>(g, w);
    else format_board<bitboard>(g, w);

    w.put(b.side_to_move ? " b " : " w ");
    const bool white_castles = can_castle(b, 0), black_castles = can_castle(b, 1);
    if (white_castles) w.put("KQ");
    if (black_castles) w.put("kq");
    if (!white_castles && !black_castles) w.put('-');

    w.put(' ');
    const char* ep_name = b.ep_square ? square_names[b.ep_square] : nullptr;
    w.put(ep_name ? ep_name : "-");

    w.put(' ');
    const u64 ply = g->ply_count;
    w.put_number(ply < g->halfmove_history.size() ? g->halfmove_history[ply] : 0);
    w.put(' ');
    const u64 plies = (ply % 2 == 1 && b.side_to_move == 0) ? ply + 1 : ply;
    w.put_number(plies / 2 + 1);
    return w.out;
}

}  // namespace vexlar
