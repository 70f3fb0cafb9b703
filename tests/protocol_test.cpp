/*
 * Checks the exact text of engine messages: highlight boards, result lines, the length limit on
 * messages, and move lines. Moves are built by hand from element types and squares, so no position
 * has to allow them. Functions that return text are compared directly, while those that write are
 * run inside capture_output. Squares count from a1 = 0 as file + rank * files: 21 is f3 on an 8x8
 * board, and 99 is j10 on a 10x10 one.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture_output.h"
#include "frontend_fixture.h"
#include "xboard/protocol.h"

using namespace vexlar;
using vexlar::testing::capture_output;

namespace {

// The empty braces zero count, which then serves as the next free index.
move_list list_of(std::initializer_list<move> moves) {
    move_list list{};
    for (move m : moves) list.moves[list.count++] = m;
    return list;
}

}  // namespace

// Rows run from the top rank down, with Y for a quiet destination and R for a capture. A knight
// going from 6 to 21 and 23 marks f3 and h3, hence "5Y1Y" in the sixth row. Two promotions onto 60
// still give a single Y.
TEST(Highlight, DescribesTheDestinationsOfTheLiftedPiece) {
    const struct {
        const char* name;
        move_list moves;
        int square, files, ranks;
        const char* text;
    } cases[] = {
        {"knight on g1", list_of({make_quiet_move(0, 0, 6, 21), make_quiet_move(0, 0, 6, 23)}), 6, 8, 8,
         "8/8/8/8/8/5Y1Y/8/8"},
        {"other squares' moves are ignored", list_of({make_quiet_move(0, 0, 6, 21)}), 7, 8, 8, "8/8/8/8/8/8/8/8"},
        {"capture and quiet move",
         list_of({make_capture(2, 0, 0, 2, 56, 56, 2), make_quiet_move(2, 0, 0, 8)}), 0, 8, 8,
         "R7/8/8/8/8/8/Y7/8"},
        {"castling marks the king's destination", list_of({make_castling(4, 0, 4, 2, 7, 6, 5)}), 4, 8, 8,
         "8/8/8/8/8/8/8/6Y1"},
        {"promotion choices share a square",
         list_of({make_promotion(5, 0, 52, 60, 3), make_promotion(5, 0, 52, 60, 0),
                  make_capture(5, 0, 52, 1, 61, 61, 3)}),
         52, 8, 8, "4YR2/8/8/8/8/8/8/8"},
        {"a drop's first element is its target", list_of({make_drop(0, 0, 28)}), 28, 8, 8, "8/8/8/8/4Y3/8/8/8"},
        {"ten by ten", list_of({make_capture(2, 0, 0, 2, 99, 99, 2), make_quiet_move(2, 0, 0, 1)}), 0, 10, 10,
         "9R/10/10/10/10/10/10/10/10/1Y8"},
        {"empty list", move_list{}, 0, 8, 8, "8/8/8/8/8/8/8/8"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_highlight(c.moves, c.square, c.files, c.ranks), c.text) << c.name;
}

// A null game has no board to describe, so not even an empty highlight is written.
TEST(Highlight, NothingWithoutAGame) {
    EXPECT_EQ(capture_output(1, [] { send_highlight(nullptr, 6); }), "");
}

// A decided game outranks both draw counters, and the side to move is the loser. Next comes a
// clock of 100, then three repetitions; 99 and 2 reach neither limit and leave stalemate.
TEST(ResultLines, ChosenInOrderOfPrecedence) {
    const struct {
        bool decided;
        int halfmove_clock, repetitions, side_to_move;
        const char* line;
    } cases[] = {
        {true, 120, 5, 0, "0-1 {Black mates}\n"},
        {true, 0, 0, 1, "1-0 {White mates}\n"},
        {false, 100, 5, 0, "1/2-1/2 {Draw by 50 move rule}\n"},
        {false, 99, 3, 1, "1/2-1/2 {Draw by repetition rule}\n"},
        {false, 99, 2, 0, "1/2-1/2 {Stalemate}\n"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(result_line(choose_game_end(c.decided, c.halfmove_clock, c.repetitions), c.side_to_move), c.line);
}

TEST(MessageOutput, MessagesAreCutAt65535CharactersAndKeepTheirLineEnd) {
    int written = 0;
    EXPECT_EQ(capture_output(1, [&] { written = send_to_gui("pong %s\n", "7"); }), "pong 7\n");
    EXPECT_EQ(written, 7);
    EXPECT_EQ(capture_output(1, [&] { written = send_telluser("Unknown variant '%s'\n", "x"); }),
              "telluser Unknown variant 'x'\n");
    // The count includes the prefix: 9 characters of "telluser " plus 20 of text and line end.
    EXPECT_EQ(written, 29);

    // The interface reads lines: a cut message that lost its line end would
    // have the next one glued onto it.
    const std::string long_text(70000, 'z');
    const std::string cut_line = std::string(65534, 'z') + "\n";
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
    EXPECT_TRUE(capture_output(1, [&] { written = send_to_gui("%s\n", long_text.c_str()); }) == cut_line);
    // The return value is the length after the cut, not the 70001 characters of the full text.
    EXPECT_EQ(written, 65535);
    // The limit applies to the text alone; the prefix comes on top of it.
    EXPECT_TRUE(capture_output(1, [&] { send_telluser("%s\n", long_text.c_str()); }) == "telluser " + cut_line);
    // The line end may come from the argument, and a text without one gets none.
    EXPECT_TRUE(capture_output(1, [&] { send_to_gui("%s", (long_text + "\n").c_str()); }) == cut_line);
    EXPECT_TRUE(capture_output(1, [&] { send_to_gui("%s", long_text.c_str()); }) == std::string(65535, 'z'));
    // Exactly as long as the buffer holds: nothing is cut.
    const std::string longest = std::string(65534, 'y') + "\n";
    EXPECT_TRUE(capture_output(1, [&] { send_to_gui("%s", longest.c_str()); }) == longest);
}

// Coordinate moves without a promotion end in a blank where the letter would stand; drops and
// castlings have neither. The capture on 59 lands as the very type it takes, and must still show
// its letter.
TEST(MoveLine, SquaresThenPromotionLetterOrBlank) {
    const struct {
        const char* name;
        int files, ranks;
        move m;
        const char* line;
    } cases[] = {
        {"quiet move", 8, 8, make_quiet_move(0, 0, 4, 12), "move e1e2 \n"},
        {"capture", 8, 8, make_capture(1, 1, 56, 1, 0, 0, 1), "move a8a1 \n"},
        {"promotion", 8, 8, make_promotion(0, 0, 52, 60, 1), "move e7e8r\n"},
        {"promotion to the captured type", 8, 8, make_capture(0, 0, 52, 1, 59, 59, 1), "move e7d8r\n"},
        {"two-digit rank", 10, 10, make_quiet_move(1, 0, 10, 99), "move a2j10 \n"},
        {"drop", 8, 8, make_drop(1, 0, 27), "move R@d4\n"},
        {"castling", 8, 8, make_castling(0, 0, 4, 1, 7, 6, 5), "move O-O\n"},
    };
    for (const auto& c : cases) {
        game* g = vexlar::testing::make_king_rook_game("8/8/8/8/8/8/8/8 w - - 0 1", c.files, c.ranks);
        // EXPECT_EQ lets the loop go on after a mismatch, so the game is still destroyed.
        EXPECT_EQ(format_move_line(*g, c.m), c.line) << c.name;
        destroy_game(g);
    }
}
