/*
 * Prints positions, piece-type tables and bare sets as text on standard output. The templates take
 * the set type as parameter, and from it follow the board's width and height, so one body serves
 * both layouts; the public functions choose the instance, either by their own name or by the
 * board's large-board flag. Rows are cut out of a set one rank at a time and printed from the
 * highest rank down, which puts white's side at the bottom. Nothing here changes the game or the
 * board.
 */
#include "board/dumps.h"

#include <cctype>
#include <cstdio>

#include "board/analysis.h"
#include "board/game.h"
#include "board/geometry.h"

namespace vexlar {

namespace {

template <class S>
int files_of_layout() {
    return is_large_v<S> ? board_width : 8;
}

template <class S>
int ranks_of_layout() {
    return is_large_v<S> ? board_height : 8;
}

// Shifts the rank down to bit 0 and masks off the ranks above. On 8x8, rank index 1 is shifted by
// 8 and masked with 0xFF, so bit 0 of the result is file a. The one is built as S because the
// shift has to happen in the set's own width.
template <class S>
S row_of(S set, int rank) {
    const int width = files_of_layout<S>();
    return (set >> (rank * width)) & ((S{1} << width) - 1);
}

template <class S>
void print_bit_row(S row) {
    const int width = files_of_layout<S>();
    for (int f = 0; f < width; ++f) std::putchar(has_bit(row, f) ? '1' : '.');
}

template <class S>
void print_row_of(const set_slot& set, int rank) {
    print_bit_row<S>(row_of<S>(slot<S>(set), rank));
}

// Prints the types side by side in blocks of seven to keep lines short: with 16 types the blocks
// hold 0 to 6, 7 to 13, and 14 and 15.
template <class S>
void print_type_blocks(const board& b) {
    const piece_set& ps = *b.pieces;
    const int count = defined_type_count(ps);
    for (int first = 0; first < count; first += 7) {
        const int end = first + 7 < count ? first + 7 : count;
        std::printf("\n");
        for (int t = first; t < end; ++t) {
            // The name is padded to one row of squares plus the two blanks printed after it, so
            // that it stands above its own column; on 8x8 that is 8 + 2 = 10.
            if constexpr (is_large_v<S>) std::printf("%-*s", board_width + 2, ps.piece_name[t].c_str());
            else std::printf("%-10s", ps.piece_name[t].c_str());
        }
        std::printf("\n");
        for (int rank = ranks_of_layout<S>() - 1; rank >= 0; --rank) {
            for (int t = first; t < end; ++t) {
                print_row_of<S>(b.type_set[t], rank);
                std::printf("  ");
            }
            std::printf("\n");
        }
    }
}

template <class S>
void dump(const board& b) {
    if constexpr (!is_large_v<S>) std::printf(b.side_to_move ? "Black to move\n" : "White to move\n");
    std::printf("White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n");
    set_slot ep{};
    // Square 0 stands for no en-passant square. The upper bound keeps the shift inside the width
    // of the set.
    if (b.ep_square && b.ep_square < square_capacity_v<S>) slot<S>(ep) = single_bit<S>(b.ep_square);
    const set_slot* rows[5] = {&b.side_set[0], &b.side_set[1], &b.unmoved_set, &b.royal_set, &ep};
    for (int rank = ranks_of_layout<S>() - 1; rank >= 0; --rank) {
        for (int i = 0; i < 5; ++i) {
            if (i) std::putchar('\t');
            print_row_of<S>(*rows[i], rank);
        }
        std::putchar('\n');
    }
    // A board may have no piece set attached. The type blocks are then left out, and the holdings
    // below print empty brackets because the type count is taken as 0.
    if (b.pieces) print_type_blocks<S>(b);
    if (!b.holdings_enabled) return;
    for (int side = 0; side < 2; ++side) {
        std::printf("%s holdings [ ", side ? "Black" : "White");
        const int count = b.pieces ? defined_type_count(*b.pieces) : 0;
        for (int t = 0; t < count; ++t)
            if (b.holdings[t][side]) std::printf("%s: %02d ", b.pieces->notation_letter[t].c_str(), b.holdings[t][side]);
        std::printf("]\n");
    }
}

// Prints one line for each kind of movement present in the descriptor, showing only that kind's
// bits in hex. A leaper is recognised by its flag, but the wider leaper part is what gets printed.
void print_descriptor(movement_descriptor d, const char* use) {
    if (d & slider_dirs_mask) std::printf("   Slider  %08x (%s)\n", d & slider_dirs_mask, use);
    if (d & hopper_dirs_mask) std::printf("   Hopper  %08x (%s)\n", d & hopper_dirs_mask, use);
    if (d & has_leaper) std::printf("   Leaper  %08x (%s)\n", d & leaper_part_mask, use);
    if (d & stepper_index_mask) std::printf("   Stepper %08x (%s)\n", d & stepper_index_mask, use);
}

template <class S>
void print_frame_line() {
    std::putchar('+');
    for (int f = 0; f < files_of_layout<S>(); ++f) std::putchar('-');
    std::printf("+\n");
}

template <class S>
void print_bitboard(S set) {
    print_frame_line<S>();
    for (int rank = ranks_of_layout<S>() - 1; rank >= 0; --rank) {
        std::putchar('|');
        const S row = row_of<S>(set, rank);
        for (int f = 0; f < files_of_layout<S>(); ++f) std::putchar(has_bit(row, f) ? '1' : '0');
        std::printf("|\n");
    }
    print_frame_line<S>();
}

// The letter of a type as white writes it: the symbols' first character, or
// the one after the comma for a type only black has.
char diagram_letter(const piece_set& ps, int type) {
    const std::string& symbols = ps.piece_symbols[type];
    // The bound on the next line also covers a lone comma or an empty string, which both give '?'.
    const std::size_t at = !symbols.empty() && symbols[0] == ',' ? 1 : 0;
    return at < symbols.size() ? symbols[at] : '?';
}

template <class S>
void print_diagram(const board& b) {
    const S white = slot<S>(b.side_set[0]), black = slot<S>(b.side_set[1]);
    const int width = files_of_layout<S>();
    for (int rank = ranks_of_layout<S>() - 1; rank >= 0; --rank) {
        for (int f = 0; f < width; ++f) {
            const int s = rank * width + f;
            if (!has_bit(white | black, s)) {
                // Empty squares alternate like a chequered board: a1 has the even sum 0 and shows
                // '+', b1 has 1 and shows '.'.
                std::printf((rank + f) & 1 ? ". " : "+ ");
                continue;
            }
            // The mask keeps the type index between 0 and 15.
            const char letter = b.pieces ? diagram_letter(*b.pieces, b.square_piece[s] & 15) : '?';
            // The character functions are undefined for negative values, which a plain char can
            // hold.
            const unsigned char c = static_cast<unsigned char>(letter);
            std::printf("%c ", has_bit(white, s) ? std::toupper(c) : std::tolower(c));
        }
        std::printf("\n");
    }
}

}  // namespace

void dump_board(const board& b) {
    if (b.large_board) dump<large_bitboard>(b);
    else dump<bitboard>(b);
}

void print_piece_info(const game* g) {
    const piece_set& ps = g->piece_set;
    const int count = defined_type_count(ps);
    for (int t = 0; t < count; ++t) {
        std::printf("% 2d %s %s (%s)\n", t, ps.piece_name[t].c_str(), ps.notation_letter[t].c_str(),
                    ps.piece_symbols[t].c_str());
        print_descriptor(ps.move_descriptor[t], "move");
        print_descriptor(ps.capture_descriptor[t], "capture");
        const u8 flags = ps.piece_flags[t];
        if (flags & flag_royal) std::printf("   Royal\n");
        if (flags & flag_pair_bonus) std::printf("   Pair bonus\n");
        if (flags & flag_no_return) std::printf("   No return\n");
        if (flags & flag_cannot_mate_alone) {
            std::printf("   Cannot deliver mate alone\n");
            bool any = false;
            for (int u = 0; u < count; ++u) {
                // Only types that cannot mate alone either are listed as helpers. The type itself
                // is not excluded, so a pair of the same kind can appear.
                if (!(ps.piece_flags[u] & flag_cannot_mate_alone) || !ps.can_mate_with[t][u]) continue;
                // The heading waits for the first helper, so a type without helpers leaves no
                // unfinished line.
                if (!any) std::printf("   Can deliver mate with help of ");
                any = true;
                std::printf("%s ", ps.notation_letter[u].c_str());
            }
            if (any) std::printf("\n");
        }
        // The two pawn roles are tested separately, so a type that fills both prints both lines.
        if (t == ps.pawn_type[0]) std::printf("   White pawn\n");
        if (t == ps.pawn_type[1]) std::printf("   Black pawn\n");
        std::printf("   King attack weight %d\n", ps.king_attack_weight[t]);
    }
}

void print_bit_row_64(bitboard row) { print_bit_row<bitboard>(row); }
void print_bit_row_128(large_bitboard row) { print_bit_row<large_bitboard>(row); }
void print_bitboard_64(bitboard set) { print_bitboard<bitboard>(set); }
void print_bitboard_128(large_bitboard set) { print_bitboard<large_bitboard>(set); }

void print_bitboard_squares_64(bitboard set) {
    // The low three bits are the file and the rest the rank: square 28 gives file 4 and rank 3,
    // printed as e4.
    for_each_square(set, [](int s) { std::printf("%c%c ", 'a' + (s & 7), '1' + (s >> 3)); });
}

void print_bitboard_squares_128(large_bitboard set) {
    // Squares off the board have no name.
    for_each_square(set, [](int s) {
        if (square_names[s]) std::printf("%s ", square_names[s]);
    });
}

void print_board_diagram(const board& b) {
    if (b.large_board) print_diagram<large_bitboard>(b);
    else print_diagram<bitboard>(b);
}

}  // namespace vexlar
