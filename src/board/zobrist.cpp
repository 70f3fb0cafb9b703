/*
 * Keeps one generator state for the whole process and draws the Zobrist keys from it. A refill
 * renews all 624 words at once, and the draws then use them up one by one. init_zobrist_keys
 * reseeds that shared state with a constant, so each run gets the same keys.
 */
#include "board/zobrist.h"

#include <cmath>

namespace vexlar {

u32 random_state[624];
i32 random_index = 625;
u64 zobrist_keys[16][2][128];
u64 side_key;

void seed_random(u32 seed) {
    random_state[0] = seed;
    for (int i = 1; i < 624; ++i) random_state[i] = 69069u * random_state[i - 1];
    random_index = 624;
}

u32 next_random_u32() {
    constexpr u32 upper = 0x80000000u, lower = 0x7FFFFFFFu, matrix = 0x9908B0DFu;
    if (random_index > 623) {
        if (random_index == 625) seed_random(4357);
        int i = 0;
        for (; i < 624 - 397; ++i) {
            const u32 y = (random_state[i] & upper) | (random_state[i + 1] & lower);
            random_state[i] = random_state[i + 397] ^ (y >> 1) ^ ((y & 1) ? matrix : 0);
        }
        // From i = 227 the partner word wraps round: 227 + 397 - 624 = 0, a word the first loop
        // has already renewed.
        for (; i < 623; ++i) {
            const u32 y = (random_state[i] & upper) | (random_state[i + 1] & lower);
            random_state[i] = random_state[i + 397 - 624] ^ (y >> 1) ^ ((y & 1) ? matrix : 0);
        }
        const u32 y = (random_state[623] & upper) | (random_state[0] & lower);
        random_state[623] = random_state[396] ^ (y >> 1) ^ ((y & 1) ? matrix : 0);
        random_index = 0;
    }
    u32 y = random_state[random_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

u64 next_random_u64() {
    // Two statements fix the order of the draws; inside one expression it would be unspecified.
    const u64 high = next_random_u32();
    const u64 low = next_random_u32();
    return high << 32 | low;
}

float next_random_float() {
    // Outputs within 128 of 2^32 round up to 2^32 in single precision, which
    // would give 1; the result has to stay below 1.
    const float f = static_cast<float>(next_random_u32()) * 2.3283064365386963e-10f;
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

void init_zobrist_keys() {
    seed_random(337825365u);
    for (int t = 0; t < 16; ++t)
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 128; ++s) zobrist_keys[t][c][s] = next_random_u64();
    // The discarded draws count too: skipping them would change side_key.
    for (int i = 0; i < 144; ++i) next_random_u64();
    side_key = next_random_u64();
}

}  // namespace vexlar
