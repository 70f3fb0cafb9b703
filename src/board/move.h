// The packed move: pick-ups, drops, an optional holdings change and three
// flags in one 64-bit word, and the fixed-size move list.
#pragma once

#include "board/bitboard.h"

namespace vexlar {

using move = u64;
using piece_code = u32;    // type in bits 0-3, colour in bit 4
using move_element = u32;  // square << 5 | colour << 4 | type

inline constexpr move move_irreversible = 1ULL << 61;
inline constexpr move move_keeps_side = 1ULL << 62;
inline constexpr move move_double_step = 1ULL << 63;
inline constexpr move move_has_holdings = 1ULL << 4;
inline constexpr move move_flag_bits = move_irreversible | move_keeps_side | move_double_step;

inline constexpr move_element make_element(int type, int colour, int square) {
    return static_cast<move_element>(square << 5 | colour << 4 | type);
}
inline constexpr int element_type(move_element e) { return e & 15; }
inline constexpr int element_colour(move_element e) { return (e >> 4) & 1; }
inline constexpr int element_square(move_element e) { return (e >> 5) & 127; }

inline constexpr int pickup_count(move m) { return m & 3; }
inline constexpr int drop_count(move m) { return (m >> 2) & 3; }
inline constexpr move_element move_element_at(move m, int i) {
    return static_cast<move_element>((m >> (5 + 12 * i)) & 0xFFF);
}
// The holdings element: type, colour and the change of the count plus 2.
inline constexpr u32 holdings_element(move m) {
    return static_cast<u32>((m >> (5 + 12 * (pickup_count(m) + drop_count(m)))) & 0x7F);
}
inline constexpr int holdings_change(u32 h) { return static_cast<int>((h >> 5) & 3) - 2; }

inline constexpr int move_from_square(move m) { return element_square(move_element_at(m, 0)); }
inline constexpr int move_to_square(move m) { return element_square(move_element_at(m, pickup_count(m))); }
inline constexpr move_element first_drop(move m) { return move_element_at(m, pickup_count(m)); }

inline constexpr bool is_capture_shape(move m) { return (m & 15) == 0x06; }
inline constexpr bool is_castling_shape(move m) { return (m & 15) == 0x0A; }
// A castling is named by its partner's side: toward the last file when the
// partner starts on a higher file than the castling piece, wherever either
// lands (in shuffled arrays the king may move the other way, or not at all).
inline constexpr bool castles_toward_last_file(move m) {
    return element_square(move_element_at(m, 1)) > element_square(move_element_at(m, 0));
}
inline constexpr bool is_drop_shape(move m) { return pickup_count(m) == 0 && drop_count(m) == 1; }

// Builders for the shapes the generator produces.
inline constexpr move make_quiet_move(int type, int colour, int from, int to) {
    return 0x05 | static_cast<move>(make_element(type, colour, from)) << 5 |
           static_cast<move>(make_element(type, colour, to)) << 17;
}
inline constexpr move make_promotion(int type, int colour, int from, int to, int promoted) {
    return 0x05 | static_cast<move>(make_element(type, colour, from)) << 5 |
           static_cast<move>(make_element(promoted, colour, to)) << 17;
}
inline constexpr move make_capture(int type, int colour, int from, int victim_type, int victim_square, int to,
                                   int arriving_type) {
    return 0x06 | static_cast<move>(make_element(type, colour, from)) << 5 |
           static_cast<move>(make_element(victim_type, colour ^ 1, victim_square)) << 17 |
           static_cast<move>(make_element(arriving_type, colour, to)) << 29;
}
inline constexpr move make_castling(int king_type, int colour, int king_from, int partner_type, int partner_from,
                                    int king_to, int partner_to) {
    return 0x0A | move_irreversible | static_cast<move>(make_element(king_type, colour, king_from)) << 5 |
           static_cast<move>(make_element(partner_type, colour, partner_from)) << 17 |
           static_cast<move>(make_element(king_type, colour, king_to)) << 29 |
           static_cast<move>(make_element(partner_type, colour, partner_to)) << 41;
}
inline constexpr move make_drop(int type, int colour, int square) {
    return 0x14 | static_cast<move>(make_element(type, colour, square)) << 5 |
           static_cast<move>(1u << 5 | colour << 4 | type) << 17;
}

// Inline: the move ordering asks it of every move it scores.
inline constexpr bool is_promotion(move m) {
    const int p = pickup_count(m), d = drop_count(m);
    if (p < 1 || d > 1) return false;
    const int arriving = element_type(move_element_at(m, p));
    if (arriving == element_type(move_element_at(m, 0))) return false;
    return p < 2 || arriving != element_type(move_element_at(m, 1));
}

// A move that changes the mover's type, whatever it captures: its texts
// carry the new type's letter, and typed moves need one to select it. A pawn
// that takes a bishop and becomes a bishop is no promotion by the type test
// above, yet it needs the letter all the same.
bool takes_promotion_letter(move m);

// Room for every pseudo-legal move of any real position: drops of several
// piece types onto a large board can pass 256 by far. A full list takes no
// further moves rather than write past its end.
inline constexpr int move_list_capacity = 1024;

struct move_list {
    move moves[move_list_capacity];
    i32 count;
};

inline void append_move(move_list& list, move m) {
    if (list.count < move_list_capacity) list.moves[list.count++] = m;
}

int find_move_by_squares(const move_list* list, int from, int to);

}  // namespace vexlar
