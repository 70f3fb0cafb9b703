// perft --variant NAME [--variant-file PATH] [--fen "FEN"] [--moves "M1 M2 ..."] [--divide] DEPTH
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "perft_core.h"

using namespace vexlar;

namespace {

// Returns the exit status, so that main can leave with it directly. Bad arguments end with 2, a
// game that cannot be prepared with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: perft --variant NAME [--variant-file PATH] [--fen \"FEN\"] [--moves \"M1 M2 ...\"] "
                 "[--divide] DEPTH\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string variant, variant_file, fen, moves;
    bool divide = false;
    int depth = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the main loop does
        // not read it again. Fails when the option is the last word.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--variant") {
            if (!value(variant)) return usage();
        } else if (arg == "--variant-file") {
            if (!value(variant_file)) return usage();
        } else if (arg == "--fen") {
            if (!value(fen)) return usage();
        } else if (arg == "--moves") {
            if (!value(moves)) return usage();
        } else if (arg == "--divide") {
            divide = true;
        } else if (depth < 0 && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
            // Only the first word made of digits alone gets here. A second number or a negative
            // one such as "-3" falls through to the usage text.
            depth = std::atoi(arg.c_str());
        } else {
            return usage();
        }
    }
    if (variant.empty() || depth < 0) return usage();

    std::string error;
    game* g = prepare_perft_game(variant, variant_file, fen, moves, error);
    if (!g) {
        std::fprintf(stderr, "perft: %s\n", error.c_str());
        return 1;
    }
    if (divide && depth > 0)
        for (const divide_entry& e : perft_divide(g, depth))
            std::printf("%s %llu\n", e.move_text.c_str(), static_cast<unsigned long long>(e.nodes));
    // Every depth is counted afresh from the root, so the times do not add up across lines. Depth
    // 0 prints nothing.
    for (int d = 1; d <= depth; ++d) {
        const auto start = std::chrono::steady_clock::now();
        const u64 nodes = perft(g, d);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long long ms = static_cast<long long>(seconds * 1000.0);
        // A count too short for the clock to measure reports 0 rather than dividing by zero.
        const unsigned long long nps = seconds > 0 ? static_cast<unsigned long long>(nodes / seconds) : 0;
        std::printf("perft %d %llu %lld %llu\n", d, static_cast<unsigned long long>(nodes), ms, nps);
    }
    destroy_game(g);
    return 0;
}
