#include <csignal>
#include <cstdio>

#include "board/attacks.h"
#include "board/zobrist.h"
#include "xboard/command_loop.h"
#include "xboard/commands.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"

int main(int argc, char** argv) {
    using namespace vexlar;
    depth_limit = default_depth_limit;
    nps_setting = -1;
    move_time_setting = 0;
    bool variant_file_read = true;
    if (argc > 1 && argv[1]) {
        variant_file_path = argv[1];
        variant_file_read = read_variant_names(variant_file_path.c_str());
    }

    init_attack_tables_64();
    init_zobrist_keys();

    reset_output_hooks();
    set_diagnostic_output_hook(nullptr);
    set_thinking_output_hook(send_to_gui);
    set_error_output_hook(send_telluser);

    // The interface must see every line at once, and the input-waiting test
    // must not miss bytes that a stdio buffer has already taken.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    // Told only now: nothing may be written before the buffering is set.
    if (!variant_file_read) report_unreadable_variant_file();
    // An interface that has gone may have closed our output first: what is
    // still written then is lost, and the program ends as usual at the end
    // of its input instead of being killed by the signal.
    std::signal(SIGPIPE, SIG_IGN);

    legal_moves.count = 0;
    tt_size_setting = default_tt_entries;
    resend_options = false;
    return run_command_loop();
}
