#include "search/ponder.h"

#include "board/make_move.h"
#include "search/driver.h"
#include "search/time_control.h"

namespace vexlar {

namespace {

constexpr i32 open_depth = 60;

}  // namespace

bool ponder(game* g) {
    const move expected = g->ponder_move;
    const u64 node_limit = g->node_limit;
    g->no_time_limit = 1;
    g->node_limit = 0;
    make_move(g, expected);
    const search_callback handler = g->input_handler, interrupt = g->search_interrupt;
    g->input_handler = stop_ponder_on_input;
    install_input_interrupt(g);
    if (search_and_play_move(g, open_depth)) unmake_move(g);
    g->input_handler = handler;
    g->search_interrupt = interrupt;
    unmake_move(g);
    g->no_time_limit = 0;
    g->ponder_move = expected;
    g->node_limit = node_limit;
    if (!is_input_pending()) g->ponder_move = 0;
    return true;
}

bool analyse_position(game* g) {
    u64 node_limit = g->node_limit;
    const search_callback handler = g->input_handler;
    search_callback interrupt = g->search_interrupt;
    g->no_time_limit = 1;
    g->node_limit = 0;
    while (g->analyse_mode) {
        // A clock or node-limit command read between searches sets what is
        // to hold after the analysis; the analysis itself stays unlimited.
        if (g->search_interrupt != interrupt_on_input) interrupt = g->search_interrupt;
        if (g->node_limit) node_limit = g->node_limit;
        g->node_limit = 0;
        install_input_interrupt(g);
        // The handler may change the position or end the analysis; inside
        // the search it would do so under the search's feet, which would
        // then play its move on the changed game. The search only stops when
        // input waits, and the handler reads it here, between searches.
        g->input_handler = stop_ponder_on_input;
        search_and_play_move(g, open_depth);
        // A search that ended by itself (a mate, a single move, a game that
        // is over) would only repeat: the position waits for the next line.
        wait_for_input();
        g->input_handler = handler;
        if (handler) handler(g);
    }
    g->input_handler = handler;
    g->search_interrupt = interrupt;
    g->no_time_limit = 0;
    g->ponder_move = 0;
    g->node_limit = node_limit;
    return true;
}

}  // namespace vexlar
