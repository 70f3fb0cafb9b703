/*
 * Compiles movement texts into 32-bit descriptors and fills the shared tables their index fields
 * point to. parse_movement chooses a parser by the leading keyword; the leap parsers take slots
 * from leaper_count up, the step parser from next_stepper_index up, and a lone symmetric vector
 * seen before is answered with its old slot. Tables are built while the text is read, so the board
 * size and large_tables_ready have to be set beforehand. clone_masked derives zone-limited copies
 * of leaper tables, and define_castling fills the castling masks from plain square numbers.
 */
#include "board/movement.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/geometry.h"

namespace vexlar {

stepper_pattern stepper_patterns[16];
// Slot 0 stays unused: the stepper field has no flag bit of its own, so index 0 in a descriptor
// means no step movement.
int next_stepper_index = 1;
bitboard stepper_reverse_64[16][64];
large_bitboard stepper_reverse_128[16][128];
bitboard stepper_forward_64[16][64];
large_bitboard stepper_forward_128[16][128];
u8 stepper_long_dirs[16];
bitboard leaper_tables_64[2][16][64];
large_bitboard leaper_tables_128[2][16][128];
u8 leaper_vectors[16];
bool leaper_reversible[16];
int leaper_count = 0;

namespace {

constexpr u8 no_single_vector = 255;

// Reads a decimal number, saturating so that absurd texts cannot overflow;
// any coordinate of 16 or more lies off every legal board anyway.
int read_number(const char* p, bool allow_sign) {
    bool negative = false;
    if (allow_sign && (*p == '-' || *p == '+')) negative = *p++ == '-';
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p++ - '0');
        if (value > 1000) value = 1000;
    }
    return negative ? -value : value;
}

const char* skip_space(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

const char* find_digit(const char* p) {
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    return *p ? p : nullptr;
}

// Folds the signs away and packs y into the high and x into the low four bits: (2,-1) gives 1 << 4
// | 2 = 18.
u8 vector_key(int x, int y) {
    x = std::abs(x);
    y = std::abs(y);
    // 15 is kept out so that no key can collide with the multi-vector marker.
    if (x > 14 || y > 14) return no_single_vector;
    return static_cast<u8>(y << 4 | x);
}

// Scans the slots below leaper_count, so keys left from before a reset are not seen. A hit is a
// symmetric table, since the side-dependent and masked ones carry the marker.
int find_vector(int x, int y) {
    const u8 key = vector_key(x, y);
    // Without this exit a vector too long for a key would match the first table that carries the
    // marker.
    if (key == no_single_vector) return -1;
    // Exchanging the two halves turns 18 into 33, the key of (1,2), so (2,1) and (1,2) share a
    // table.
    const u8 swapped = static_cast<u8>((key & 15) << 4 | key >> 4);
    for (int i = 0; i < leaper_count; ++i)
        if (leaper_vectors[i] == key || leaper_vectors[i] == swapped) return i;
    return -1;
}

void empty_table(int side, int t) {
    // Slots are reused after a reset and add_vector just ORs bits in, so old targets would
    // otherwise survive.
    std::memset(leaper_tables_64[side][t], 0, sizeof leaper_tables_64[side][t]);
    std::memset(leaper_tables_128[side][t], 0, sizeof leaper_tables_128[side][t]);
}

// Adds one target per square of both layouts: side 0 reaches (f+x, r+y),
// side 1 (when mirrored) the mirror image (f+x, r-y).
void add_vector(int side, int t, int x, int y) {
    for (int s = 0; s < 64; ++s) {
        // File and rank are tested apart because the square number alone would wrap: one file
        // right of square 7 is square 8, on the next rank.
        const int f = s % 8 + x, r = s / 8 + y;
        if (f >= 0 && f < 8 && r >= 0 && r < 8) leaper_tables_64[side][t][s] |= single_bit<bitboard>(r * 8 + f);
    }
    if (!large_tables_ready) return;
    const int squares = board_width * board_height;
    for (int s = 0; s < squares; ++s) {
        const int f = s % board_width + x, r = s / board_width + y;
        if (f >= 0 && f < board_width && r >= 0 && r < board_height)
            leaper_tables_128[side][t][s] |= single_bit<large_bitboard>(r * board_width + f);
    }
}

void add_reflections(int t, int x, int y) {
    // Vectors on an axis or a diagonal repeat among the eight, which the OR absorbs: (2,0) leaves
    // four distinct targets.
    const int vectors[8][2] = {{x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}};
    for (const auto& v : vectors) add_vector(0, t, v[0], v[1]);
}

void add_one_sided(int t, int x, int y) {
    add_vector(0, t, x, y);
    add_vector(1, t, x, -y);
}

// Reads one coordinate: blanks, an optional sign, then digits. Returns false
// when no digit follows; a negative coordinate names the same reflections.
bool read_coordinate(const char* p, int& value) {
    p = skip_space(p);
    const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    value = read_number(p, true);
    return true;
}

// Reads "(x,y)" style coordinates: x after the first '(' at or after p,
// y after the next ','. Returns false when either is missing.
bool read_pair_after(const char* p, int& x, int& y) {
    const char* open = std::strchr(p, '(');
    if (!open) return false;
    const char* comma = std::strchr(open + 1, ',');
    return comma && read_coordinate(open + 1, x) && read_coordinate(comma + 1, y);
}

// Registers a leg (second leg or mask) of the symmetric form; -1 when the
// registry is full.
int register_symmetric_leg(int x, int y) {
    const int found = find_vector(x, y);
    if (found >= 0) return found;
    if (leaper_count > 15) return -1;
    const int t = leaper_count;
    empty_table(0, t);
    leaper_vectors[t] = vector_key(x, y);
    // The eight reflections contain the opposite of each vector, so the table reads the same from
    // source and target.
    leaper_reversible[t] = true;
    add_reflections(t, x, y);
    leaper_count = t + 1;
    return t;
}

// Moves two characters past p without running beyond the terminator, then
// over any ')'; the character found there separates the next vector.
const char* separator_after(const char* p) {
    // From the first digit of y, "1)|(" lands on '|' after two characters, while "12)|(" lands on
    // ')' and is carried on to '|'.
    for (int i = 0; i < 2 && *p; ++i) ++p;
    while (*p == ')') ++p;
    return p;
}

// A '|' in the text puts several vectors into one table; without it a single vector is looked up
// first and may reuse a slot. The first '+' and '&' then add a second leg and a mask. The slot at
// leaper_count must be free, which parse_leap checks.
movement_descriptor parse_symmetric_leap(const char* text) {
    const int n = leaper_count;
    empty_table(0, n);
    const std::size_t length = std::strlen(text);
    const char* rest = text + (length < 5 ? length : 5);
    movement_descriptor result = 0;

    if (std::strchr(rest, '|')) {
        leaper_vectors[n] = no_single_vector;
        leaper_reversible[n] = true;
        char separator = ' ';
        const char* p = rest;
        for (;;) {
            const char* xs = find_digit(p);
            if (!xs) break;
            const char* ys = find_digit(xs + 1);
            if (!ys) break;
            // separator was read after the previous vector. In "(1,0)|(2,0)&(1,1)" the third
            // vector comes after '&', so it stays out of the union and is left to the mask code
            // below.
            if (separator == '&' || separator == '+') break;
            add_reflections(n, read_number(xs, false), read_number(ys, false));
            p = separator_after(ys);
            separator = *p;
        }
        // Raised before the legs are registered, or they would be given this same slot.
        leaper_count = n + 1;
        result = has_leaper | static_cast<u32>(n) << 16;
    } else {
        const char* p = skip_space(rest);
        while (*p == '(') ++p;
        const char* comma = std::strchr(p, ',');
        int x, y;
        if (comma && read_coordinate(p, x) && read_coordinate(comma + 1, y)) {
            const int found = find_vector(x, y);
            if (found >= 0) {
                result = has_leaper | static_cast<u32>(found) << 16;
            } else {
                leaper_vectors[n] = vector_key(x, y);
                leaper_reversible[n] = true;
                add_reflections(n, x, y);
                leaper_count = n + 1;
                result = has_leaper | static_cast<u32>(n) << 16;
            }
        }
    }

    if (const char* plus = std::strchr(rest, '+')) {
        int x, y;
        if (read_pair_after(plus + 1, x, y)) {
            const int t = register_symmetric_leg(x, y);
            // ~0u has every flag bit set, so callers have to compare for it before they test
            // flags.
            if (t < 0) return ~0u;
            result |= has_second_leg | static_cast<u32>(t) << 20;
        }
    }
    if (const char* amp = std::strchr(rest, '&')) {
        int x, y;
        if (read_pair_after(amp + 1, x, y)) {
            const int t = register_symmetric_leg(x, y);
            if (t < 0) return ~0u;
            result |= has_mask | static_cast<u32>(t) << 24;
        }
    }
    return result;
}

// Reads vectors that hold as written for side 0 and mirrored for side 1. The character after a
// vector decides where the next one goes: '|' or a blank to table n, '+' or '&' to a leg or mask
// table, and any other to the table current names.
movement_descriptor parse_side_dependent_leap(const char* text) {
    const int n = leaper_count;
    empty_table(0, n);
    empty_table(1, n);
    int first = 0, second = 0, mask = 0, highest = n, current = n;
    u32 flags = 0;
    char separator = ' ';
    const char* p = *text ? text + 1 : text;
    for (;;) {
        const char* open = std::strchr(p, '(');
        if (!open) break;
        const char* xs = skip_space(open + 1);
        const char* comma = std::strchr(xs, ',');
        if (!comma) break;
        const char* ys = skip_space(comma + 1);
        const int x = read_number(xs, true), y = read_number(ys, true);
        bool add = true;
        if (separator == ' ' || separator == '|') {
            first = n;
            current = n;
            flags |= has_leaper;
            leaper_vectors[n] = no_single_vector;
            leaper_reversible[n] = false;
        } else if (separator == '+' || separator == '&') {
            const int found = find_vector(x, y);
            int t;
            if (found >= 0) {
                t = found;
                // A table found by key already has its targets and may be shared with other
                // descriptors, so nothing may be added to it.
                add = false;
            } else {
                t = highest + 1;
                if (t > 15) return ~0u;
                highest = t;
                leaper_count = t;
                empty_table(0, t);
                empty_table(1, t);
                // Marked even when it holds one vector, so that find_vector cannot hand a
                // one-sided table to a symmetric leap.
                leaper_vectors[t] = no_single_vector;
                leaper_reversible[t] = false;
                current = t;
            }
            if (separator == '+') {
                second = t;
                flags |= has_second_leg;
            } else {
                mask = t;
                flags |= has_mask;
            }
        }
        if (add) add_one_sided(current, x, y);
        p = separator_after(ys);
        separator = *p;
    }
    leaper_count = highest + 1;
    return side_dependent | flags | static_cast<u32>(mask) << 24 | static_cast<u32>(second) << 20 |
           static_cast<u32>(first) << 16;
}

template <class S>
S* writable_leaper_table(int side, int table) {
    if constexpr (is_large_v<S>) return leaper_tables_128[side][table];
    else return leaper_tables_64[side][table];
}

// Copies one table of d into a new slot with its targets cut down to zone, and returns d pointing
// to the copy; the original stays for its other users. The mask table is cut if there is one, and
// the first leg if there is neither mask nor second leg.
template <class S>
movement_descriptor clone_masked(movement_descriptor d, S zone) {
    if (leaper_count > 15) return ~0u;
    const int n = leaper_count;
    constexpr int squares = square_capacity_v<S>;
    S* clone = writable_leaper_table<S>(0, n);
    movement_descriptor result;
    if (d & has_mask) {
        const S* m = leaper_table<S>(0, mask_index(d));
        for (int s = 0; s < squares; ++s) clone[s] = m[s] & zone;
        result = (d & ~(15u << 24)) | static_cast<u32>(n) << 24;
    } else if (d & has_second_leg) {
        // Two legs without a mask: the zone itself becomes the mask, the same for each square, and
        // both leg tables stay shared.
        for (int s = 0; s < squares; ++s) clone[s] = zone;
        result = (d & ~(15u << 24)) | has_mask | static_cast<u32>(n) << 24;
    } else {
        for (int side = 0; side < ((d & side_dependent) ? 2 : 1); ++side) {
            const S* first_leg = leaper_table<S>(side, leaper_index(d));
            S* target = writable_leaper_table<S>(side, n);
            for (int s = 0; s < squares; ++s) target[s] = first_leg[s] & zone;
        }
        result = (d & ~(15u << 16)) | has_leaper | static_cast<u32>(n) << 16;
    }
    leaper_vectors[n] = no_single_vector;
    // Cutting breaks the symmetry: with a outside the zone and b inside, a's entry can hold b
    // while b's lacks a.
    leaper_reversible[n] = false;
    leaper_count = n + 1;
    return result;
}

void build_stepper_reverse(int i) {
    const stepper_pattern p = stepper_patterns[i];
    stepper_long_dirs[i] = 0;
    for (int s = 0; s < 64; ++s) stepper_reverse_64[i][s] = stepper_forward_64[i][s] = 0;
    for (int s = 0; s < 128; ++s) stepper_reverse_128[i][s] = stepper_forward_128[i][s] = 0;
    for (int dir = 0; dir < 8; ++dir) {
        const int n = step_count(p, dir);
        if (!n) continue;
        if (n > 1) stepper_long_dirs[i] |= static_cast<u8>(1u << dir);
        for (int s = 0; s < 64; ++s) {
            // dir ^ 4 is the opposite direction (N 0 and S 4, NE 1 and SW 5), so stepping back
            // from s finds where a step onto s starts.
            stepper_reverse_64[i][s] |= step_set<bitboard>(single_bit<bitboard>(s), dir ^ 4);
            stepper_forward_64[i][s] |= step_set<bitboard>(single_bit<bitboard>(s), dir);
        }
        if (large_tables_ready)
            for (int s = 0; s < board_width * board_height; ++s) {
                stepper_reverse_128[i][s] |= step_set<large_bitboard>(single_bit<large_bitboard>(s), dir ^ 4);
                stepper_forward_128[i][s] |= step_set<large_bitboard>(single_bit<large_bitboard>(s), dir);
            }
    }
}

}  // namespace

// Just the counters go back; the parsers clear a slot when they take it again. Descriptors made
// earlier then point to other movements, so they must not outlive this call.
void reset_movement_tables() {
    leaper_count = 0;
    next_stepper_index = 1;
}

// Walks the text one character at a time, with shift choosing the slider or the hopper bits.
// "slide (H,V) hop (D)" gives 1 | 2 | 4 << 4 = 0x43.
movement_descriptor parse_slide_hop(const char* text) {
    if (!text) return 0;
    const char* p = skip_space(text);
    movement_descriptor result = 0;
    int shift = 0;
    for (; *p; ++p) {
        if (std::strncmp(p, "slide", 5) == 0) shift = 0;
        if (std::strncmp(p, "hop", 3) == 0) shift = 4;
        switch (*p) {
            case 'H': result |= 1u << shift; break;
            case 'V': result |= 2u << shift; break;
            case 'D': result |= 4u << shift; break;
            case 'A': result |= 8u << shift; break;
            case ')': shift = 0; break;
            default: break;
        }
    }
    return result;
}

movement_descriptor parse_step(const char* text) {
    if (next_stepper_index > 15 || !text) return 0;
    const char* p = skip_space(text);
    if (std::strncmp(p, "step ", 5) != 0) return 0;
    p += 5;
    const int i = next_stepper_index;
    // "step 2N,E" becomes 2 in bits 0 to 2 and 1 in bits 6 to 8, which is 66.
    stepper_patterns[i] = 0;
    while (*p) {
        u32 count = 1;
        if (std::isdigit(static_cast<unsigned char>(*p))) count = static_cast<u32>(read_number(p++, false));
        int dir = 0;
        // The two-letter names come first, as a test for 'N' alone would also take "NE" and "NW".
        if (std::strncmp(p, "NE", 2) == 0) dir = 1;
        else if (std::strncmp(p, "NW", 2) == 0) dir = 7;
        else if (std::strncmp(p, "SE", 2) == 0) dir = 3;
        else if (std::strncmp(p, "SW", 2) == 0) dir = 5;
        else if (*p == 'N') dir = 0;
        else if (*p == 'E') dir = 2;
        else if (*p == 'S') dir = 4;
        else if (*p == 'W') dir = 6;
        // A count above 7 spills into the next direction's field; the top
        // bits of the word are never read.
        stepper_patterns[i] |= count << (3 * dir);
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
        p = skip_space(p);
    }
    build_stepper_reverse(i);
    next_stepper_index = i + 1;
    return static_cast<movement_descriptor>(i) << 8;
}

movement_descriptor parse_leap(const char* text) {
    // Both parsers write to slot leaper_count at once, so it must exist. With 16 tables taken,
    // even a leap that could reuse one is refused.
    if (leaper_count > 15 || !text) return ~0u;
    if (std::strncmp(text, "aleap", 5) == 0) return parse_side_dependent_leap(text);
    return parse_symmetric_leap(text);
}

// Null, blank or unknown text and "none" give 0, no movement. ~0u can come back only from a leap
// that finds the tables full.
movement_descriptor parse_movement(const char* text) {
    if (!text) return 0;
    const char* p = skip_space(text);
    if (!*p) return 0;
    if (std::strncmp(p, "none", 4) == 0) return 0;
    if (std::strncmp(p, "slide", 5) == 0 || std::strncmp(p, "hop", 3) == 0) return parse_slide_hop(p);
    if (std::strncmp(p, "step", 4) == 0) return parse_step(p);
    if (std::strncmp(p, "aleap", 5) == 0 || std::strncmp(p, "leap", 4) == 0) return parse_leap(p);
    return 0;
}

movement_descriptor clone_masked_leaper_table_64(movement_descriptor d, bitboard zone) {
    return clone_masked<bitboard>(d, zone);
}

movement_descriptor clone_masked_leaper_table_128(movement_descriptor d, large_bitboard zone) {
    return clone_masked<large_bitboard>(d, zone);
}

void define_castling(int side, int king, int destination, int partner) {
    const int squares = board_width * board_height;
    if (side < 0 || side > 1) return;
    if (king < 0 || king >= squares || destination < 0 || destination >= squares || partner < 0 || partner >= squares)
        return;
    const int files = board_width;
    // The half of the board the king lands in picks the wing, and the partner ends beside him
    // towards the middle: destination 6 on 8 files is kind 1 with the partner on 5, destination 2
    // is kind 0 with the partner on 3.
    const int kind = file_of(destination) >= files / 2 ? 1 : 0;
    const int partner_destination = kind == 1 ? destination - 1 : destination + 1;
    // Both ends included, in whichever order: in shuffled arrays the king may
    // move away from its partner's side, or not at all.
    auto path = [](int from, int to) {
        large_bitboard set = 0;
        for (int s = std::min(from, to); s <= std::max(from, to); ++s)
            if (s >= 0 && s < 128) set |= single_bit<large_bitboard>(s);
        return set;
    };
    const large_bitboard ends = single_bit<large_bitboard>(king) | single_bit<large_bitboard>(partner);
    // Every square either piece crosses or lands on, less the two pieces'
    // own squares, since they may land on each other's or stay where they are.
    const large_bitboard empty = (path(king, destination) | path(partner, partner_destination)) & ~ends;
    // The king's own square and his destination both stay in, unlike in the empty set. For king 4,
    // destination 2 and partner 0, safe is 2, 3, 4 while empty is 1, 2, 3.
    const large_bitboard safe = path(king, destination);
    castling128.castle_unmoved_mask[kind][side] = ends;
    castling128.castle_empty_mask[kind][side] = empty;
    castling128.castle_safe_mask[kind][side] = safe;
    castling64.castle_unmoved_mask[kind][side] = low_word(ends);
    castling64.castle_empty_mask[kind][side] = low_word(empty);
    castling64.castle_safe_mask[kind][side] = low_word(safe);
    castle_king_target[kind][side] = destination;
}

}  // namespace vexlar
