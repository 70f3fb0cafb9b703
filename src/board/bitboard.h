// Square sets of the two board layouts and the primitive operations on them.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace vexlar {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// 8x8 layout: bit n is square n.
using bitboard = u64;

// Large layout: bit n is square n, the low 64 bits hold squares 0-63.
// The compiler's native 128-bit integer is used because shifts become two
// shift instructions and a select, and the modulo-2^128 product that the
// diagonal lookups need is three multiplies, with no branches and no
// carries handled by hand.
using large_bitboard = unsigned __int128;

template <class S>
inline constexpr bool is_large_v = std::is_same_v<S, large_bitboard>;

template <class S>
inline constexpr int square_capacity_v = is_large_v<S> ? 128 : 64;

inline constexpr large_bitboard make_large(u64 low, u64 high) {
    return (static_cast<large_bitboard>(high) << 64) | low;
}
inline constexpr u64 low_word(large_bitboard b) { return static_cast<u64>(b); }
inline constexpr u64 high_word(large_bitboard b) { return static_cast<u64>(b >> 64); }

inline int popcount(bitboard b) { return std::popcount(b); }
inline int popcount(large_bitboard b) {
    return std::popcount(low_word(b)) + std::popcount(high_word(b));
}

// On the large layout one word is picked and shifted by the square's low
// six bits: the full 128-bit shift costs two double shifts and two selects.
template <class S>
inline constexpr S single_bit(int square) {
    if constexpr (is_large_v<S>) {
        const u64 bit = u64{1} << (square & 63);
        return (square & 64) ? make_large(0, bit) : make_large(bit, 0);
    } else {
        return static_cast<S>(1) << square;
    }
}

template <class S>
inline bool has_bit(S set, int square) {
    if constexpr (is_large_v<S>) {
        const u64 word = (square & 64) ? high_word(set) : low_word(set);
        return (word >> (square & 63)) & 1;
    } else {
        return (set >> square) & 1;
    }
}

// First square in the layout's scan order. On the large layout squares
// 64-127 come before squares 0-63; move-generation order, castling partner
// choice and the taboo test depend on it.
inline int first_square(bitboard b) { return std::countr_zero(b); }
inline int first_square(large_bitboard b) {
    const u64 high = high_word(b);
    return high ? 64 + std::countr_zero(high) : std::countr_zero(low_word(b));
}

// Removes and returns the first square in scan order; the set must not be empty.
// Clearing the lowest bit of a word needs no shift by a variable count,
// which on the large layout would be two shifts and a select.
inline int pop_first_square(bitboard& set) {
    const int square = std::countr_zero(set);
    set &= set - 1;
    return square;
}
inline int pop_first_square(large_bitboard& set) {
    u64 low = low_word(set), high = high_word(set);
    int square;
    if (high) {
        square = 64 + std::countr_zero(high);
        high &= high - 1;
    } else {
        square = std::countr_zero(low);
        low &= low - 1;
    }
    set = make_large(low, high);
    return square;
}

// Lowest square number, regardless of scan order.
inline int lowest_square(bitboard b) { return std::countr_zero(b); }
inline int lowest_square(large_bitboard b) {
    const u64 low = low_word(b);
    return low ? std::countr_zero(low) : 64 + std::countr_zero(high_word(b));
}

// Calls f(square) for every square of the set in scan order.
template <class S, class F>
inline void for_each_square(S set, F&& f) {
    while (set) f(pop_first_square(set));
}

// A set field of a record that holds either layout. The small layout uses
// the low 64 bits only.
union set_slot {
    bitboard small;
    large_bitboard large;
};
static_assert(sizeof(set_slot) == 16);

template <class S>
inline S& slot(set_slot& s) {
    if constexpr (is_large_v<S>) return s.large;
    else return s.small;
}
template <class S>
inline const S& slot(const set_slot& s) {
    if constexpr (is_large_v<S>) return s.large;
    else return s.small;
}

}  // namespace vexlar
