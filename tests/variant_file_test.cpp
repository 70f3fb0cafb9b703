/*
 * Loads variant descriptions from fixtures, scratch files and the sample file, and checks the game
 * that results or the reason given for a refusal. Most tests build a text with section(), write it
 * through scratch_file and pass its path to load(), which starts the game if the loader returned
 * one. Besides the game, a load changes globals: the board size, the names of the squares' board
 * and the mask of playable squares belong to the latest set-up, so they are compared before
 * another game is loaded. The list of variant names, its count, the selected index and the file in
 * use are global too, and tests that fill them empty what later tests could trip over.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/castling.h"
#include "board/move_text.h"
#include "variant_checks.h"
#include "variants/setups.h"
#include "variants/variant_file.h"

namespace vexlar::testing {
namespace {

std::string fixture(const char* name) { return std::string(VEXLAR_TEST_DATA_DIR) + "/variants/" + name; }

// A variant file written for one test and removed afterwards.
class scratch_file {
public:
    // The name joins the process id and a counter, so two files alive in one test, such as the
    // fitting and the oversized one, get different paths, and so do test programs running side by
    // side.
    explicit scratch_file(const std::string& text) {
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("vexlar_variant_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".ini"))
                    .string();
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // whole text is on disk before anyone asks for path(). Binary mode keeps the byte count
        // equal to the text's length, which the size test counts on.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~scratch_file() { std::remove(path_.c_str()); }
    // The pointer is into path_, so it is valid only while the object lives; the file itself goes
    // at the same moment.
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// Counterpart of start_setup() for a named section of a file. The process tables are prepared
// first, and a refused section comes back as a null game, which the tests read as the refusal
// itself.
game_ptr load(const std::string& path, const char* name) {
    prepare_process_tables();
    game_ptr g(load_variant_from_file(path.c_str(), name));
    if (g) {
        // Set before start_new_game(), so that the game starts with the small table and not with
        // its usual size.
        g->tt_entries = 1024;
        start_new_game(g.get());
        g->error_output = capture_error;
    }
    return g;
}

// A playable section around the lines given: a King and a Wazir on 8x8.
std::string section(const std::string& lines, const std::string& board = "Board: 8x8\n",
                    const std::string& fen = "FEN: \"4k3/8/8/8/8/8/8/3WK3 w - - 0 1\"\n") {
    return "Variant: Test\n" + board + fen +
           "Piece: King\nMove: leap (0,1)|(1,1)\nSymbol: \"K\" \"K,k\"\nFlags: royal\n\n"
           "Piece: Wazir\nMove: leap (0,1)\nSymbol: \"W\" \"W,w\"\nValue: 150\n\n" +
           lines;
}

TEST(VariantFile, ChoosesTheFirstSectionWhoseNameContainsTheText) {
    game_ptr mini = load(fixture("sections.ini"), "Mini");
    ASSERT_TRUE(mini);
    EXPECT_EQ(mini->variant_name, "Mini");
    EXPECT_EQ(mini->piece_set.type_count, 2);  // the blank line ends the first piece only once
    EXPECT_EQ(mini->piece_set.piece_name[0], "Wazir");
    EXPECT_EQ(mini->piece_set.piece_name[1], "King");
    EXPECT_FALSE(mini->board.large_board);

    game_ptr shogi = load(fixture("sections.ini"), "shogi");
    ASSERT_TRUE(shogi);
    // The game reports the text that was asked for as its name.
    EXPECT_EQ(shogi->variant_name, "shogi");
    EXPECT_EQ(shogi->piece_set.type_count, 3);
    // 8x5 has only 40 squares, but every board other than 8x8 uses the large representation.
    EXPECT_TRUE(shogi->board.large_board);
    EXPECT_EQ(board_width, 8);
    EXPECT_EQ(board_height, 5);
    EXPECT_TRUE(position_is_consistent(*shogi));
    EXPECT_EQ(legal_moves_of(shogi.get()).size(), 8u);  // Gold c2 d2 e2 c1, King d2 e2 f2 f1

    // Neither an unmatched name nor a missing file gives a game; both end in a null pointer.
    EXPECT_FALSE(load(fixture("sections.ini"), "Maxi"));
    EXPECT_FALSE(load(fixture("no_such_file.ini"), "Mini"));
}

TEST(VariantFile, RuleWordsSetScoresAndFlags) {
    game_ptr g = load(fixture("rules.ini"), "Rules");
    ASSERT_TRUE(g);
    const rule_scores& r = g->rule_scores;
    EXPECT_EQ(r.stalemate_score, -16000);
    EXPECT_EQ(r.lone_king_score, 16000);
    EXPECT_EQ(r.flag_score, 0);
    EXPECT_EQ(r.checkmate_score, 16500);
    EXPECT_EQ(r.repetition_score, 16000);
    EXPECT_EQ(r.no_pieces_score, -16000);
    // The mask keeps the comparison to these three flags, and includes rule_captureallflags so
    // that the test also fails if that one is set by mistake.
    EXPECT_EQ(g->board.rule_flags & (rule_captureanyflag | rule_captureallflags | rule_taboo),
              rule_captureanyflag | rule_taboo);

    game_ptr flags = load(fixture("rules.ini"), "Flags");
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->board.rule_flags & rule_captureallflags);
    EXPECT_EQ(flags->rule_scores.flag_score, -16000);
    // "WhiteFlag:" squares are the ones black must reach, and a blank
    // after a comma makes the item unreadable.
    EXPECT_EQ(flags->flag_squares[1].small, single_bit<bitboard>(sq("d4")) | single_bit<bitboard>(sq("e4")));
    // The index is the side that has to reach the squares, 0 for white and 1 for black.
    EXPECT_EQ(flags->flag_squares[0].small, single_bit<bitboard>(sq("d5")));
}

TEST(VariantFile, ZonesAreFoundByTheBeginningOfTheirName) {
    game_ptr two = load(fixture("zones.ini"), "Two zones");
    ASSERT_TRUE(two);
    const int pawn = type_of(two.get(), 'P');
    // Squares count from a1 along the ranks, eight to a rank, so a shift by 16 covers a3 to h3 and
    // a shift by 56 covers a8 to h8.
    EXPECT_EQ(two->piece_set.special_zone[pawn].small, 0xFFULL << 16);  // the zone "rank"
    EXPECT_EQ(two->piece_set.promotion_zone[pawn].small, 0xFFULL << 56);
    EXPECT_EQ(two->piece_set.promotion_choices[pawn], 0);  // "K" is defined after the pawn
    EXPECT_EQ(two->piece_set.piece_flags[type_of(two.get(), 'K')], flag_royal | flag_castle);
    // With the board and the variant XBoard builds it on.
    EXPECT_EQ(two->xboard_pieces, "(PNBRQFEACWMOHIJGDVLSUKpnbrqfeacwmohijgdvlsuk) 8x8+0_fairy");
    // The special zone is the third rank, so a pawn on a2 stands outside it and has only its
    // ordinary step.
    EXPECT_EQ(destinations_from(two.get(), "a2"), std::vector<std::string>{"a3"});

    game_ptr one = load(fixture("zones.ini"), "One zone");
    ASSERT_TRUE(one);
    const int p = type_of(one.get(), 'P');
    // Here the zone is a2 to h2, so the pawn on a2 is inside it and gets a4 as well as a3 below.
    EXPECT_EQ(one->piece_set.special_zone[p].small, 0xFFULL << 8);
    EXPECT_EQ(one->piece_set.promotion_zone[p].small, 0u);
    // The text cut to 47 characters, inside its parentheses.
    EXPECT_EQ(one->xboard_pieces, "(P...........................Kp.................) 8x8+0_fairy");
    std::vector<std::string> pawn_moves = destinations_from(one.get(), "a2");
    // The order in which moves are generated is not under test, so the names are sorted before
    // comparing.
    std::sort(pawn_moves.begin(), pawn_moves.end());
    EXPECT_EQ(pawn_moves, (std::vector<std::string>{"a3", "a4"}));
}

TEST(VariantFile, ReadingNamesReplacesTheList) {
    read_variant_names(fixture("names.ini").c_str());
    EXPECT_EQ(file_variant_names, (std::vector<std::string>{"First one", "Second"}));
    EXPECT_EQ(file_variant_count, 2);
    read_variant_names(fixture("other_names.ini").c_str());
    EXPECT_EQ(file_variant_names, std::vector<std::string>{"Third"});
    EXPECT_EQ(file_variant_count, 1);
    // A file that cannot be read empties the list as well; the names of the previous file must not
    // stay selectable.
    read_variant_names(fixture("no_such_file.ini").c_str());
    EXPECT_TRUE(file_variant_names.empty());
    EXPECT_EQ(file_variant_count, 0);
}

// Devices, pipes and directories are not read at all, and a file past a size
// that no real variant file reaches is refused for its size; the same
// section just under that size loads.
TEST(VariantFile, OnlyRegularFilesOfAPlausibleSizeAreRead) {
    // Opening a pipe that nobody writes to blocks, and the two devices below never come to an end,
    // so a reader that did not look at the kind of file first would hang here instead of failing.
    const std::string fifo = (std::filesystem::temp_directory_path() /
                              ("vexlar_fifo_" + std::to_string(::getpid()))).string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo,
                                    std::filesystem::temp_directory_path().string()}) {
        SCOPED_TRACE(path);
        // A leftover entry is planted each time, so that an empty list afterwards proves that the
        // reader cleared it.
        file_variant_names = {"stale"};
        read_variant_names(path.c_str());
        EXPECT_TRUE(file_variant_names.empty());
        EXPECT_FALSE(load(path, "Test"));
    }
    std::remove(fifo.c_str());

    const std::string comment = "# " + std::string(1000, '-') + "\n";
    const std::string under = section("") + "\n";
    // Filled with comment lines of 1,003 bytes for as long as one more still fits in 4 MB
    // (4,194,304 bytes). The fitting file therefore ends at most 1,002 bytes below the limit, and
    // the same text with one more comment line is just past it.
    std::string padding;
    while (under.size() + padding.size() + comment.size() <= (4u << 20)) padding += comment;
    const scratch_file fits(under + padding), too_large(under + padding + comment);
    read_variant_names(fits.path());
    EXPECT_EQ(file_variant_names, std::vector<std::string>{"Test"});
    EXPECT_TRUE(load(fits.path(), "Test"));
    read_variant_names(too_large.path());
    EXPECT_TRUE(file_variant_names.empty());
    std::string why;
    // Calls the loader directly because load() does not ask for the reason. The game_ptr around
    // the result frees the game should one be returned after all.
    EXPECT_FALSE(game_ptr(load_variant_from_file(too_large.path(), "Test", &why)));
    EXPECT_EQ(why, std::string("Variant 'Test' refused (") + too_large.path() + "): the file is larger than 4 MB");
    file_variant_count = 0;
}

// setup_variant_from_file() takes no arguments: it works from variant_file_path, the names read
// from that file and selected_file_variant, so all three have to be in place before the call.
TEST(VariantFile, TheSelectedVariantIsReadFromTheFileInUse) {
    variant_file_path = fixture("sections.ini");
    read_variant_names(variant_file_path.c_str());
    selected_file_variant = 1;
    game_ptr g(setup_variant_from_file());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->variant_name, "Minishogi");
    // The indexes just outside the list of two names, one on each side.
    for (const int bad : {-1, 2}) {
        selected_file_variant = bad;
        EXPECT_FALSE(game_ptr(setup_variant_from_file()));
    }
    // With the index valid again, it is the empty path that has to make the set-up fail.
    variant_file_path.clear();
    selected_file_variant = 0;
    EXPECT_FALSE(game_ptr(setup_variant_from_file()));
    // The list and its count outlive the test, so they are emptied together.
    file_variant_names.clear();
    file_variant_count = 0;
}

// A board may have at most 16 files, 16 ranks and 128 squares, and needs one side of 8 or more. So
// 16x8 and 8x16 sit exactly on the limit, 16x9 has 144 squares, 7x7 has no side of 8, and 17x7 has
// too few squares to be refused for anything but its files. The other refused texts do not read as
// two positive numbers around an "x", or hold a number too large for an int.
TEST(VariantFile, BoardSizes) {
    const struct {
        const char* board;
        int files, ranks;  // 0: the load fails
    } cases[] = {
        {"8x8", 8, 8},   {"10x8", 10, 8}, {"16x8", 16, 8}, {"8x16", 8, 16}, {"8x6", 8, 6}, {"12x10", 12, 10},
        {"16x16", 0, 0}, {"7x7", 0, 0},   {"0x9", 0, 0},   {"9x0", 0, 0},   {"17x7", 0, 0}, {"16x9", 0, 0},
        {"-8x8", 0, 0},  {"8 x 8", 0, 0}, {"x8", 0, 0},    {"8x", 0, 0},    {"", 0, 0},     {"99999999999999999999x8", 0, 0},
    };
    for (const auto& c : cases) {
        // A start position that fills the declared board: a King in each corner.
        std::string position = "k7/8/8/8/8/8/8/3WK3";
        if (c.files) {
            position.clear();
            // FEN starts with the top rank, so the loop runs downwards. For 8x6 it builds
            // "k7/8/8/8/8/6WK", and for 12x10 the ranks are "k11", eight times "12", and "10WK";
            // empty runs of two digits are therefore part of what is tested.
            for (int r = c.ranks - 1; r >= 0; --r) {
                if (r == c.ranks - 1) {
                    position += 'k';
                    position += std::to_string(c.files - 1);
                } else if (r == 0) {
                    position += std::to_string(c.files - 2);
                    position += "WK";
                } else {
                    position += std::to_string(c.files);
                }
                if (r) position += "/";
            }
        }
        const scratch_file file(
            section("", std::string("Board: ") + c.board + "\n", "FEN: \"" + position + " w - - 0 1\"\n"));
        game_ptr g = load(file.path(), "Test");
        EXPECT_EQ(static_cast<bool>(g), c.files != 0) << c.board;
        // After a refusal there is no game to look at, and the global board size does not describe
        // this case.
        if (!g) continue;
        EXPECT_EQ(g->board.large_board, c.files != 8 || c.ranks != 8) << c.board;
        EXPECT_EQ(board_width, c.files);
        EXPECT_EQ(board_height, c.ranks);
        EXPECT_TRUE(position_is_consistent(*g)) << c.board;
        EXPECT_FALSE(legal_moves_of(g.get()).empty()) << c.board;
    }
}

// Files that cannot be played as written are refused as a whole; the rest
// of the cases show what is passed over instead.
TEST(VariantFile, BadSectionsAreRefused) {
    // Fifteen pieces here and the King and Wazir of section() make 17, one more than is accepted.
    // The case that loads cuts the text at its last "Piece:" and so comes to exactly 16.
    std::string many_pieces, many_zones, many_leaps;
    for (int i = 0; i < 15; ++i)
        many_pieces += "Piece: P" + std::to_string(i) + "\nMove: leap (0,1)\nSymbol: \"" + char('A' + i) + "\" \"" +
                       char('A' + i) + "\"\n\n";
    // One zone short of the limit: a single zone added by the case makes 128 and loads, two make
    // 129 and are refused.
    for (int i = 0; i < 127; ++i) many_zones += "Zone: z" + std::to_string(i) + " = a1\n";
    // Fifteen vectors that no table can share, after the two of the section.
    for (int i = 0; i < 15; ++i)
        many_leaps += "Piece: L" + std::to_string(i) + "\nMove: leap (1," + std::to_string(i + 2) + ")\nSymbol: \"" +
                      char('A' + i) + "\" \"" + char('A' + i) + "\"\n\n";
    const struct {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"empty file", "", false},
        {"no section", "Board: 8x8\nPiece: King\n", false},
        {"no board", "Variant: Test\nFEN: \"8/8/8/8/8/8/8/8 w - -\"\nRule: stalemate win\n", false},
        {"piece before the board", "Variant: Test\nPiece: King\nBoard: 8x8\n", false},
        {"zone before the board", "Variant: Test\nZone: z = a1\nBoard: 8x8\n", false},
        {"second board", section("Board: 10x8\n"), false},
        {"piece without symbols", section("Piece: Ghost\nMove: leap (1,1)\n"), false},
        {"piece without notation letter", section("Piece: Ghost\nMove: leap (1,1)\nSymbol: \"\" \"G,g\"\n"), false},
        {"sixteen pieces", section(many_pieces.substr(0, many_pieces.rfind("Piece:"))), true},
        {"seventeen pieces", section(many_pieces), false},
        {"128 zones", section(many_zones + "Zone: last = h8\n"), true},
        {"129 zones", section(many_zones + "Zone: one = h8\nZone: two = h8\n"), false},
        {"leaper tables run out", section(many_leaps), false},
        {"a misspelt movement", section("Piece: Ghost\nMove: leep (2,1)\nSymbol: \"G\" \"G,g\"\n"), false},
        {"a misspelt capture", section("Piece: Ghost\nMove: leap (2,1)\nCapture: sldie (H,V)\nSymbol: \"G\" \"G,g\"\n"),
         false},
        {"a misspelt special move", section("Zone: z = a2\nPiece: Ghost\nMove: leap (2,1)\nSpecial: z, stp 2N\n"
                                            "Symbol: \"G\" \"G,g\"\n"),
         false},
        {"a leap without its vector", section("Piece: Ghost\nMove: leap\nSymbol: \"G\" \"G,g\"\n"), false},
        {"a movement line without text", section("Piece: Ghost\nMove:\nSymbol: \"G\" \"G,g\"\n"), false},
        {"no movement, said so", section("Piece: Ghost\nMove: none\nCapture: leap (1,1)\nSymbol: \"G\" \"G,g\"\n"), true},
        {"no start position", section("", "Board: 8x8\n", ""), false},
        {"start position with a long rank", section("", "Board: 8x8\n", "FEN: \"4k4/8/8/8/8/8/8/3WK3 w\"\n"), false},
        {"start position with a short rank", section("", "Board: 8x8\n", "FEN: \"4k2/8/8/8/8/8/8/3WK3 w\"\n"), false},
        {"start position with a rank too many", section("", "Board: 8x8\n", "FEN: \"8/4k3/8/8/8/8/8/8/3WK3 w\"\n"),
         false},
        {"start position with an unknown letter", section("", "Board: 8x8\n", "FEN: \"4k3/8/8/8/8/8/8/3QK3 w\"\n"),
         false},
        {"start position with a trailing slash", section("", "Board: 8x8\n", "FEN: \"4k3/8/8/8/8/8/8/3WK3/ w\"\n"),
         true},
        {"start position without quotes", section("", "Board: 8x8\n", "FEN: 4k3/8/8/8/8/8/8/3WK3 w\n"), false},
        {"squares off the board are passed over",
         section("Zone: far = a9, i1,z1,A1,a0,a1\nExclude: h9, i8\nWhiteFlag: a99999999999\n"), true},
        {"castling with squares off the board", section("Piece: Rook\nMove: slide (H,V)\nSymbol: \"R\" \"R,r\"\n"
                                                        "Castle: white e1-i1 with j1\nCastle: white e1-g1\n"),
         true},
        {"lines without separators",
         section("Piece: Ghost\nMove: leap (1,1)\nSymbol: \"G\" \"G,g\"\n"
                 "Zone: nothing\nSpecial: step 2N\nPromotion: z\nSymbol: K\nCastle: white\nFlags:\nValue: many\n"),
         true},
        {"piece lines without a piece", "Variant: Test\nMove: leap (1,1)\nValue: 5\n" + section("").substr(14), true},
        {"a huge value", section("Piece: Heavy\nMove: leap (1,1)\nSymbol: \"H\" \"H,h\"\nValue: 99999999999\n"), true},
    };
    for (const auto& c : cases) {
        const scratch_file file(c.text);
        game_ptr g = load(file.path(), "Test");
        EXPECT_EQ(static_cast<bool>(g), c.loads) << c.what;
        // A refused case passes here, since the expectation before it has already judged whether
        // it should have loaded; a game that did load must also be consistent, whatever lines were
        // passed over.
        EXPECT_TRUE(!g || position_is_consistent(*g)) << c.what;
    }
}

// A refused section is named with the file, the line that shows the fault
// and the reason, in one line for the user.
TEST(VariantFile, RefusalsSayWhereAndWhy) {
    const struct {
        std::string text;
        const char* name;
        // Starts with a comma when a line is named and with the closing parenthesis when not,
        // because the opening "(" and the path are put in front of it.
        const char* why;  // after the file's path
    } cases[] = {
        {section("Piece: Ghost\nMove: leep (2,1)\nSymbol: \"G\" \"G,g\"\n"), "Test",
         ", line 15): cannot read the movement 'leep (2,1)'"},
        {section("", "Board: 16x16\n"), "Test",
         ", line 2): the board 16x16 is not playable (at most 16 files and 16 ranks, 128 squares, and one side of 8 or "
         "more)"},
        {section("", "Board: big\n"), "Test", ", line 2): cannot read the board size 'big' (files x ranks, such as 10x8)"},
        {section("Board: 8x8\n"), "Test", ", line 14): a second 'Board:' line"},
        {"# comment\nVariant: Test\nZone: z = a1\nBoard: 8x8\n", "Test", ", line 3): 'Zone:' comes before 'Board:'"},
        {section("Piece: Ghost\nMove: leap (1,1)\n"), "Test",
         ", line 14): piece 'Ghost' has no 'Symbol:' line with a notation letter and symbols"},
        {"Variant: Test\nFEN: \"8/8/8/8/8/8/8/8 w - -\"\n", "Test", ", line 1): no 'Board:' line"},
        {section("", "Board: 8x8\n", ""), "Test", ", line 1): no 'FEN:' line with the start position in double quotes"},
        {section("", "Board: 8x8\n", "FEN: \"4k2/8/8/8/8/8/8/3WK3 w\"\n"), "Test",
         ", line 3): the start position does not fit: FEN rank 1 from the top has 7 squares, the board has 8 files"},
        {section("", "Board: 8x8\n", "FEN: \"4k3/8/8/8/8/8/8/3QK3 w\"\n"), "Test",
         ", line 3): the start position does not fit: unknown piece type 'Q'"},
        {section(""), "Nothing", "): no section of that name"},
        {section("Piece: Ghost\nMove: leap (1,1)\nMove: leap (2,2)\nSymbol: \"G\" \"G,g\"\n"), "Test",
         ", line 16): a second leap in 'leap (2,2)': write all the piece's leaps of this kind in one, '(0,1)|(1,1)'"},
        {section("Piece: Ghost\nMove: leap (1,1)\nCapture: leap (1,2)\nCapture: aleap (0,1)\nSymbol: \"G\" \"G,g\"\n"),
         "Test", ", line 17): a second leap in 'aleap (0,1)': write all the piece's leaps of this kind in one, '(0,1)|(1,1)'"},
        {section("Piece: Ghost\nMove: step N\nMove: step 2E\nSymbol: \"G\" \"G,g\"\n"), "Test",
         ", line 16): a second step in 'step 2E': write all the piece's steps of this kind in one, 'step N, 2E'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const scratch_file file(c.text);
        std::string why;
        // Needed here because the loader is called without load(), which otherwise prepares the
        // tables.
        prepare_process_tables();
        EXPECT_FALSE(game_ptr(load_variant_from_file(file.path(), c.name, &why)));
        EXPECT_EQ(why, std::string("Variant '") + c.name + "' refused (" + file.path() + c.why);
    }
    std::string why;
    EXPECT_FALSE(game_ptr(load_variant_from_file(fixture("no_such_file.ini").c_str(), "Mini", &why)));
    EXPECT_EQ(why, "Variant 'Mini' refused (" + fixture("no_such_file.ini") + "): the file cannot be read");
    // A long line counts once, however many pieces it is read in.
    const scratch_file long_line("# " + std::string(9000, '-') + "\n" +
                                 section("Piece: Ghost\nMove: leep (2,1)\nSymbol: \"G\" \"G,g\"\n"));
    EXPECT_FALSE(game_ptr(load_variant_from_file(long_line.path(), "Test", &why)));
    EXPECT_EQ(why, std::string("Variant 'Test' refused (") + long_line.path() + ", line 16): cannot read the movement "
                   "'leep (2,1)'");
}

// Each kind of movement keeps its own leaps: a piece may move like a Wazir
// and capture like a Ferz, and a leap and a slide combine. Black Wazirs
// stand on d5 and f3 (diagonal) and on e3 and f4 (orthogonal).
TEST(VariantFile, CapturesLeapByTheirOwnVectors) {
    // In the first case d4 and e5 are the free orthogonal neighbours, while the Wazirs on e3 and
    // f4 can be neither entered nor taken. In the third the slide stops short of d5 and f3,
    // because the only capture given is the orthogonal leap.
    const struct {
        const char* lines;
        const char* moves;  // of the piece on e4, sorted
    } cases[] = {
        {"Move: leap (0,1)\nCapture: leap (1,1)\n", "e4-d4 e4-e5 e4xd5 e4xf3"},
        {"Move: leap (1,1)\nCapture: leap (0,1)\n", "e4-d3 e4-f5 e4xe3 e4xf4"},
        {"Move: leap (0,1)\nMove: slide (D,A)\nCapture: leap (0,1)\n",
         "e4-b1 e4-c2 e4-d3 e4-d4 e4-e5 e4-f5 e4-g6 e4-h7 e4xe3 e4xf4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const scratch_file file(section(std::string("Piece: Ghost\n") + c.lines + "Symbol: \"G\" \"G,g\"\nValue: 200\n",
                                        "Board: 8x8\n", "FEN: \"7k/8/8/3w4/4Gw2/4ww2/8/K7 w - - 0 1\"\n"));
        game_ptr g = load(file.path(), "Test");
        ASSERT_TRUE(g);
        std::vector<std::string> texts;
        for (const move m : legal_moves_of(g.get())) {
            char text[64];
            const std::string t = format_move_long_algebraic(m, text);
            // Finding the prefix at position 0 picks the moves of the piece on e4 and leaves out
            // the King's; the piece letter is then dropped, so "Ge4xd5" becomes "e4xd5".
            if (t.rfind("Ge4", 0) == 0) texts.push_back(t.substr(1));
        }
        // "-" sorts before "x", which is why the expected texts list the quiet moves ahead of the
        // captures.
        std::sort(texts.begin(), texts.end());
        std::string joined;
        for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
        EXPECT_EQ(joined, c.moves);
    }
}

// The interface's piece text goes into the set-up line in parentheses,
// followed by the board; a text too long for it is cut inside them.
TEST(VariantFile, ThePieceTextForXBoardStaysInItsParentheses) {
    // These are 44 characters. The last case adds six to make 50, and the cut at 47 keeps "XYZ"
    // and still closes the parenthesis.
    const std::string letters = "PNBRQFEACWMOHIJGDVLSUKpnbrqfeacwmohijgdvlsuk";
    const struct {
        std::string line;
        std::string pieces;
    } cases[] = {
        {"XBoard pieces: \"PNBRQ\"\n", "(PNBRQ) 8x8+0_fairy"},
        {"WinBoard pieces: \"" + letters + "\"\n", "(" + letters + ") 8x8+0_fairy"},
        {"XBoard pieces: \"" + letters + "XYZWVU\"\n", "(" + letters + "XYZ) 8x8+0_fairy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The line is passed along with the board, so that it stands above the FEN and the pieces.
        // Both spellings of the keyword fill the same field.
        const scratch_file file(section("", "Board: 8x8\n" + c.line));
        game_ptr g = load(file.path(), "Test");
        ASSERT_TRUE(g);
        EXPECT_EQ(g->xboard_pieces, c.pieces);
    }
}

// A name that is part of another is the section of that very name wherever
// it stands; only a name that no section has exactly is looked for inside
// the others.
TEST(VariantFile, TheSectionOfTheExactNameIsChosenFirst) {
    // The longer name comes first in the file, so a search that took the first name containing
    // "Throne Chess" would pick the wrong section. Replacing 13 characters leaves the line break
    // in place.
    const std::string deluxe = section("").replace(0, 13, "Variant: Throne Chess Deluxe");
    // The extra Ferz gives this section three piece types against two, which is how the checks
    // tell the sections apart. The additional blanks after "Variant:" must not spoil the exact
    // match.
    const std::string plain = section("Piece: Ferz\nMove: leap (1,1)\nSymbol: \"F\" \"F,f\"\n")
                                  .replace(0, 13, "Variant:   Throne Chess");
    const scratch_file file(deluxe + "\n" + plain);
    game_ptr g = load(file.path(), "Throne Chess");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->piece_set.type_count, 3);
    g = load(file.path(), "Throne Chess Deluxe");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->piece_set.type_count, 2);
    g = load(file.path(), "Deluxe");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->piece_set.type_count, 2);
    // No section has this exact name and both contain it, so the first in the file is taken.
    g = load(file.path(), "Throne");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->piece_set.type_count, 2);
}

TEST(VariantFile, LongLinesAreReadInPiecesAndCommentsAndTrailingBlanksGo) {
    // The 4,096th character of a line begins a line of its own.
    const scratch_file file(section("Piece: Ferz   \t  # the comment and the blanks before it go\n"
                                    "Move: leap (1,1)\nSymbol: \"F\" \"F,f\"\n" +
                                    std::string(4095, 'x') + "Value: 175\n"));
    game_ptr g = load(file.path(), "Test");
    ASSERT_TRUE(g);
    // Three types mean that the run of 4,095 letters was passed over without the section being
    // refused.
    ASSERT_EQ(g->piece_set.type_count, 3);
    const int ferz = type_of(g.get(), 'F');
    EXPECT_EQ(g->piece_set.piece_name[ferz], "Ferz");
    // The value stands on the same physical line as the letters and is only found because reading
    // starts afresh after them. It goes to the Ferz, the last piece begun.
    EXPECT_EQ(g->piece_set.piece_value[ferz], 175);
}

TEST(VariantFile, ExcludedSquaresAreOffLimitsUntilTheNextSetup) {
    const scratch_file file(section("Exclude: d4,e4\n"));
    game_ptr g = load(file.path(), "Test");
    ASSERT_TRUE(g);
    // The exclusion shows in the global mask of playable squares and not only in the game.
    EXPECT_FALSE(has_bit(board_mask_64, sq("d4")));
    // A new position does not bring the square back: from d3 the Wazir has c3, d2 and e3, but not
    // d4.
    set_position(g.get(), "4k3/8/8/8/8/3W4/8/4K3 w - - 0 1");
    std::vector<std::string> wazir = destinations_from(g.get(), "d3");
    std::sort(wazir.begin(), wazir.end());
    EXPECT_EQ(wazir, (std::vector<std::string>{"c3", "d2", "e3"}));
    // Started only for its effect on the global mask, which a new set-up fills again.
    const game_ptr next = start_setup(setup_chess);
    EXPECT_TRUE(has_bit(board_mask_64, sq("d4")));
}

}  // namespace
}  // namespace vexlar::testing

namespace vexlar::testing {
namespace {

// The sample file shipped in data/: every variant loads, starts and plays.
TEST(SampleVariantFile, EveryVariantLoadsStartsAndPlays) {
    const std::string path = std::string(VEXLAR_TEST_DATA_DIR) + "/../data/variants.ini";
    read_variant_names(path.c_str());
    // An assertion and not an expectation, because the table below is indexed by position in this
    // list; a further or reordered name would be compared with the wrong row or read past its end.
    ASSERT_EQ(file_variant_names,
              (std::vector<std::string>{"Throne Chess", "Cornerless Courier", "Palace Skirmish"}));
    const struct {
        int files, ranks, first_ply_moves;
        u32 rule_flags;
    } expected[] = {
        {8, 8, 20, rule_captureallflags},
        {10, 8, 20, 0},
        {9, 6, 40, rule_taboo | rule_captureanyflag},
    };
    for (int i = 0; i < file_variant_count; ++i) {
        const std::string name = file_variant_names[i];
        SCOPED_TRACE(name);
        game_ptr g = load(path, name.c_str());
        ASSERT_TRUE(g);
        EXPECT_EQ(board_width, expected[i].files);
        EXPECT_EQ(board_height, expected[i].ranks);
        EXPECT_EQ(g->board.rule_flags & (rule_captureallflags | rule_captureanyflag | rule_taboo),
                  expected[i].rule_flags);
        EXPECT_TRUE(position_is_consistent(*g));
        // The count holds for the start position, so it is taken before the game is played on.
        EXPECT_EQ(static_cast<int>(legal_moves_of(g.get()).size()), expected[i].first_ply_moves);
        EXPECT_TRUE(plays_consistently(g.get(), 80, 99));
    }
    // Later tests in the same process share this list, so the sample file's names are not left
    // behind.
    file_variant_names.clear();
    file_variant_count = 0;
}

}  // namespace
}  // namespace vexlar::testing
