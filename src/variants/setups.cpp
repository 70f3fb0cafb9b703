/*
 * Looks up a variant's set-up function by name in a constant table. The function is returned, not
 * called, so no game exists until the caller runs it, and the caller must check for null first.
 */
#include "variants/setups.h"

#include <cstring>

namespace vexlar {

variant_setup find_variant_setup(const char* name) {
    static constexpr struct {
        const char* name;
        variant_setup setup;
    } table[] = {
        {"normal", setup_chess},
        {"berolina", setup_berolina_chess},
        {"pocketknight", setup_pocket_knight_chess},
        {"amazon", setup_amazon_chess},
        {"spartan", setup_spartan_chess},
        {"knightmate", setup_knightmate},
        {"maharaja", setup_maharaja},
        {"makruk", setup_makruk},
        {"burmese", setup_burmese_chess},
        {"shatranj", setup_shatranj},
        {"capablanca", setup_capablanca_chess},
        {"gothic", setup_gothic_chess},
        {"janus", setup_janus_chess},
        {"courier", setup_courier_chess},
        {"xiangqi", setup_xiangqi},
        {"grand", setup_grand_chess},
        {"indiangrand", setup_indian_grand_chess},
    };
    if (!name) return nullptr;
    // The whole name is compared, case included, so "grand" cannot pick up "indiangrand".
    for (const auto& entry : table)
        if (std::strcmp(entry.name, name) == 0) return entry.setup;
    return nullptr;
}

}  // namespace vexlar
