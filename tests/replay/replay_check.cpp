// Judges one replay of a saved game through XBoard into the engine.
//
//   replay_check plies GAME.pgn
//     prints the number of half-moves of the game's move text.
//   replay_check check GAME.pgn XBOARD_LOG XBOARD_OUTPUT FINAL_FEN [VARIANT_FILE]
//     passes (exit status 0) when XBoard complained of no set-up or variant,
//     the engine answered no move with "Illegal move", every half-move of
//     the game reached the engine, and the engine's position after the lines
//     XBoard sent it equals XBoard's final position.
//
// The engine's position is rebuilt here by handing the lines of XBoard's log
// to the engine's own command handlers, in the order XBoard sent them.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/piece_set.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/zobrist.h"
#include "xboard/command_loop.h"
#include "xboard/commands.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"
#include "xboard/user_move.h"

namespace {

using namespace vexlar;

bool read_file(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Half-moves of a PGN move text: every token that is no tag, comment,
// variation, move number, annotation or result.
int count_plies(const std::string& pgn) {
    int plies = 0, depth = 0;
    std::istringstream lines(pgn);
    std::string line;
    bool in_comment = false;
    while (std::getline(lines, line)) {
        if (!in_comment && depth == 0 && !line.empty() && line[0] == '[') continue;
        std::string token;
        auto finish_token = [&]() {
            if (token.empty()) return;
            std::string t = token;
            token.clear();
            std::size_t dots = t.find_last_of('.');
            if (dots != std::string::npos) t = t.substr(dots + 1);
            if (t.empty() || t[0] == '$') return;
            if (t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*") return;
            if (std::isdigit(static_cast<unsigned char>(t[0])) && t.find_first_not_of("0123456789") == std::string::npos)
                return;
            ++plies;
        };
        for (const char c : line) {
            if (in_comment) {
                if (c == '}') in_comment = false;
                continue;
            }
            if (c == '{') {
                finish_token();
                in_comment = true;
            } else if (c == '(') {
                finish_token();
                ++depth;
            } else if (c == ')') {
                if (depth) --depth;
            } else if (c == ';') {
                break;
            } else if (depth == 0 && !std::isspace(static_cast<unsigned char>(c))) {
                token += c;
            } else {
                finish_token();
            }
        }
        finish_token();
    }
    return plies;
}

// The lines XBoard wrote to its first engine, in order. XBoard logs the
// opening "xboard" and "protover" as one entry over two lines.
std::vector<std::string> lines_sent_to_first(const std::string& log) {
    std::vector<std::string> sent;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(" >first : ");
        if (at == std::string::npos || line.find_first_not_of("0123456789") != at) continue;
        sent.push_back(line.substr(at + 10));
        if (sent.back() == "xboard" && std::getline(lines, line) && line.rfind("protover", 0) == 0) sent.push_back(line);
    }
    return sent;
}

// Placement (holdings cut off), holdings and side to move of a FEN.
struct position_text {
    std::string placement, holdings, side;
};

position_text split_fen(const std::string& fen) {
    position_text p;
    std::istringstream fields(fen);
    std::string board;
    fields >> board >> p.side;
    const std::size_t open = board.find('[');
    p.placement = board.substr(0, open);
    if (open != std::string::npos) {
        const std::size_t close = board.find(']', open);
        p.holdings = board.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        if (p.holdings == "-") p.holdings.clear();
    }
    std::map<char, int> counts;
    for (char c : p.holdings) ++counts[c];
    p.holdings.clear();
    for (const auto& [c, n] : counts) p.holdings += std::string(static_cast<std::size_t>(n), c);
    return p;
}

std::string engine_holdings(const game* g) {
    std::string text;
    if (!g->board.holdings_enabled) return text;
    const piece_set& ps = g->piece_set;
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < ps.type_count; ++t) {
            const std::string& symbols = ps.piece_symbols[t];
            const std::size_t comma = symbols.find(',');
            const char letter = side == 0 ? symbols[0] : (comma == std::string::npos ? '?' : symbols[comma + 1]);
            text += std::string(g->board.holdings[t][side], letter);
        }
    return split_fen("x[" + text + "] w").holdings;
}

void start_engine(const char* variant_file) {
    if (variant_file) {
        variant_file_path = variant_file;
        read_variant_names(variant_file);
    }
    init_attack_tables_64();
    init_zobrist_keys();
    reset_output_hooks();
    set_thinking_output_hook(nullptr);
    set_error_output_hook(send_telluser);
}

int check(const char* pgn_path, const char* log_path, const char* output_path, const char* fen_path,
          const char* variant_file) {
    std::string pgn, log, output, fens;
    if (!read_file(pgn_path, pgn) || !read_file(log_path, log) || (!read_file(fen_path, fens) && count_plies(pgn))) {
        std::cerr << "missing game, log or final position\n";
        return 1;
    }
    read_file(output_path, output);
    int failures = 0;
    auto fail = [&failures](const std::string& what) {
        std::cerr << "FAIL: " << what << "\n";
        ++failures;
    };

    // XBoard sends the first move of a game it loads at start-up before it
    // reads what the engine answered to "variant", and then complains of a
    // missing set-up line: that complaint counts only when XBoard had the
    // line in time, or never took it.
    const std::size_t first_setup = log.find("<first : setup ");
    bool setup_taken = false;
    if (first_setup != std::string::npos) {
        const std::size_t next_line = log.find('\n', first_setup);
        const std::size_t reaction = log.find('\n', next_line + 1);
        const std::string after = log.substr(next_line + 1, reaction - next_line - 1);
        const std::string line = log.substr(first_setup, next_line - first_setup);
        const std::size_t parent = line.find('_');
        setup_taken = parent != std::string::npos &&
                      after.rfind("recognized '" + line.substr(parent + 1, line.find(' ', parent) - parent - 1) + "'",
                                  0) == 0;
    }
    std::size_t first_move = std::string::npos;
    {
        std::istringstream lines(log);
        std::size_t offset = 0;
        for (std::string line; std::getline(lines, line); offset += line.size() + 1) {
            const std::size_t at = line.find(" >first : ");
            if (at == std::string::npos) continue;
            const std::string text = line.substr(at + 10);
            if (text.size() >= 4 && std::islower(static_cast<unsigned char>(text[0])) &&
                std::isdigit(static_cast<unsigned char>(text[1])) && text.find(' ') == std::string::npos) {
                first_move = offset;
                break;
            }
            if (text.size() >= 3 && text[1] == '@') {
                first_move = offset;
                break;
            }
        }
    }
    // XBoard takes a set-up line only before the first move.
    const bool late_setup = first_setup != std::string::npos && first_move < first_setup &&
                            log.find('_', first_setup) < log.find('\n', first_setup);
    if (first_setup != std::string::npos && !late_setup && !setup_taken &&
        log.find('_', first_setup) < log.find('\n', first_setup))
        fail("XBoard did not take the set-up line: " + log.substr(first_setup, log.find('\n', first_setup) - first_setup));
    for (const char* complaint : {"did not send setup", "not supported", "Unknown variant", "defaulting to normal",
                                  "does not play", "Illegal move", "Bad FEN", "Could not initialise"}) {
        if (late_setup && !std::strcmp(complaint, "did not send setup")) continue;
        if (output.find(complaint) != std::string::npos) fail(std::string("XBoard reported \"") + complaint + "\"");
        if (log.find(std::string("<first : telluser ") + complaint) != std::string::npos)
            fail(std::string("the engine told the user \"") + complaint + "\"");
    }
    // A game without moves is only started: XBoard saves no position of
    // it, and the engine's set-up line must have been taken.
    const bool started_only = count_plies(pgn) == 0;
    if (started_only && first_setup != std::string::npos && !setup_taken)
        fail("XBoard did not take the set-up line");
    std::istringstream log_lines(log);
    for (std::string line; std::getline(log_lines, line);)
        if (line.find("<first : Illegal move") != std::string::npos) fail("the engine refused: " + line);

    const int plies = count_plies(pgn);
    std::string last_fen;
    std::istringstream fen_lines(fens);
    for (std::string line; std::getline(fen_lines, line);)
        if (!line.empty()) last_fen = line;

    start_engine(variant_file);
    // The engine's answers are in XBoard's log already.
    std::fflush(stdout);
    if (!std::freopen("/dev/null", "w", stdout)) return 1;

    int move_lines = 0;
    for (std::string line : lines_sent_to_first(log)) {
        char* text = clean_line(line.data());
        // Only the position is rebuilt: the engine is never asked to think
        // here, and "quit" would end this program.
        if (!std::strcmp(text, "quit") || !std::strcmp(text, "go") || !std::strcmp(text, "playother")) continue;
        const command_row& row = find_command(text);
        if (row.handle == handle_move_text) {
            ++move_lines;
            const u64 before = current_game ? current_game->ply_count : 0;
            row.handle(text);
            if (!current_game || current_game->ply_count != before + 1)
                fail(std::string("the move \"") + text + "\" was not made");
        } else {
            row.handle(text);
        }
        force_mode = true;
        run_steps_after_line();
    }

    if (move_lines != plies)
        fail("the game has " + std::to_string(plies) + " half-moves, the engine got " + std::to_string(move_lines));
    if (!current_game) {
        fail("no game");
        return 1;
    }
    if (started_only) {
        destroy_game(current_game);
        current_game = nullptr;
        if (!failures) std::cerr << "ok: XBoard started the game\n";
        return failures ? 1 : 0;
    }
    char buffer[4096];
    const position_text engine = split_fen(format_fen(current_game, buffer));
    const position_text gui = split_fen(last_fen);
    if (engine.placement != gui.placement || engine.side != gui.side)
        fail("final position: XBoard " + gui.placement + " " + gui.side + ", engine " + engine.placement + " " +
             engine.side);
    // Without the set-up line in time XBoard files the variant under none
    // it knows and takes captured pieces into the hands as well.
    const std::string hands = engine_holdings(current_game);
    std::string extra = gui.holdings;
    bool contained = true;
    for (const char c : hands) {
        const std::size_t at = extra.find(c);
        if (at == std::string::npos) contained = false;
        else extra.erase(at, 1);
    }
    if (current_game->board.holdings_enabled && (late_setup ? !contained : hands != gui.holdings))
        fail("holdings: XBoard [" + gui.holdings + "], engine [" + hands + "]");
    destroy_game(current_game);
    current_game = nullptr;
    if (!failures)
        std::cerr << "ok: " << plies << " half-moves, final position " << gui.placement << " " << gui.side << "\n";
    return failures ? 1 : 0;
}

int random_game(const char* out_path, const char* variant_line, unsigned seed, int plies, const char* variant_file,
                const char* fairy_choice, bool quiet) {
    start_engine(variant_file);
    std::fflush(stdout);
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    handle_xboard("xboard");
    if (fairy_choice) handle_option((std::string("option Variant fairy selects=") + fairy_choice).c_str());
    handle_variant(variant_line);
    game* g = current_game;
    if (!g) return 1;
    force_mode = true;
    unsigned state = seed;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    std::string text;
    int promotions = 0, drops = 0, made = 0;
    for (; made < plies; ++made) {
        board& b = g->board;
        move_list list;
        generate_moves(list, b, b.side_to_move);
        std::vector<move> legal, preferred, pawn_moves;
        for (int i = 0; i < list.count; ++i) {
            const move m = list.moves[i];
            // Castling texts differ between interfaces; the games keep to
            // moves every reader takes alike.
            if (is_castling_shape(m)) continue;
            const bool exposed = b.large_board ? move_exposes_royals<large_bitboard>(b, m, b.side_to_move)
                                               : move_exposes_royals<bitboard>(b, m, b.side_to_move);
            if (exposed) continue;
            // A quiet game keeps XBoard's hands and last ranks out of it:
            // without the set-up line in time XBoard takes captured pieces
            // into the hands, and a pawn that steps onto its last rank
            // without promoting off the board.
            const int to_rank = rank_of(move_to_square(m));
            if (quiet && (is_capture_shape(m) ||
                          (!takes_promotion_letter(m) && !is_drop_shape(m) &&
                           notation_letter_table[element_type(move_element_at(m, 0))] == ' ' &&
                           (to_rank == 0 || to_rank == board_height - 1))))
                continue;
            legal.push_back(m);
            if (takes_promotion_letter(m) || is_drop_shape(m)) preferred.push_back(m);
            if (notation_letter_table[element_type(move_element_at(m, 0))] == ' ') pawn_moves.push_back(m);
        }
        if (legal.empty()) break;
        const std::vector<move>& from = !preferred.empty() && next(4) ? preferred
                                        : !pawn_moves.empty() && next(2) ? pawn_moves
                                                                         : legal;
        const move m = from[next(static_cast<unsigned>(from.size()))];
        std::string line = format_move_line(*g, m).substr(5);
        const char* typed = clean_line(line.data());
        if (is_drop_shape(m)) ++drops;
        else if (takes_promotion_letter(m)) ++promotions;
        if (!parse_and_make_user_move(g, typed) || g->move_history[g->ply_count - 1] != m) {
            std::cerr << "the engine does not take back its own text " << typed << "\n";
            return 1;
        }
        if (made % 2 == 0) text += std::to_string(made / 2 + 1) + ". ";
        text += typed;
        text += (made % 10 == 9) ? "\n" : " ";
    }
    // XBoard saves a game of a variant it learnt from the engine with the
    // start position, in its letters.
    std::string start = g->start_fen;
    for (std::size_t slash; (slash = start.find("/ ")) != std::string::npos;) start.erase(slash, 1);
    std::ofstream out(out_path);
    out << "[Event \"Replay test\"]\n[Site \"Vexlar\"]\n[Round \"" << seed << "\"]\n[White \"Vexlar\"]\n"
        << "[Black \"Vexlar\"]\n[Result \"*\"]\n[FEN \"" << start << "\"]\n[SetUp \"1\"]\n\n"
        << text << "*\n";
    destroy_game(current_game);
    current_game = nullptr;
    std::cerr << made << " half-moves, " << promotions << " promotions, " << drops << " drops\n";
    return promotions + drops ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "plies")) {
        std::string pgn;
        if (!read_file(argv[2], pgn)) return 1;
        std::cout << count_plies(pgn) << "\n";
        return 0;
    }
    if ((argc == 6 || argc == 7) && !std::strcmp(argv[1], "check"))
        return check(argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : nullptr);
    if ((argc == 6 || argc == 8 || argc == 9) && !std::strcmp(argv[1], "random"))
        return random_game(argv[2], argv[3], static_cast<unsigned>(std::stoul(argv[4])), std::stoi(argv[5]),
                           argc >= 8 && std::strcmp(argv[6], "-") ? argv[6] : nullptr, argc >= 8 ? argv[7] : nullptr,
                           argc == 9 && !std::strcmp(argv[8], "quiet"));
    std::cerr << "usage: replay_check plies GAME.pgn | check GAME.pgn LOG OUTPUT FEN [VARIANT_FILE]\n"
                 "       | random OUT.pgn VARIANT_LINE SEED PLIES [VARIANT_FILE FAIRY_CHOICE]\n";
    return 2;
}
