// Variant set-ups: each builds and returns a new, fully defined game record
// for one variant.
#pragma once

namespace vexlar {

struct game;

using variant_setup = game* (*)();

game* setup_chess();
game* setup_courier_chess();
game* setup_knightmate();
game* setup_maharaja();
game* setup_makruk();
game* setup_shatranj();
game* setup_indian_grand_chess();
game* setup_janus_chess();
game* setup_capablanca_chess();
game* setup_gothic_chess();
game* setup_amazon_chess();
game* setup_berolina_chess();
game* setup_pocket_knight_chess();
game* setup_xiangqi();
game* setup_grand_chess();
game* setup_burmese_chess();
game* setup_spartan_chess();
game* setup_losers_chess();

// Exact names ("normal", "capablanca", ...) to set-ups; none for other names.
variant_setup find_variant_setup(const char* name);

}  // namespace vexlar
