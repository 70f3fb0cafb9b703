#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "variants/setups.h"
#include "variants/variant_file.h"
#include "xboard/command_loop.h"
#include "xboard/commands.h"
#include "xboard/frontend.h"
#include "xboard/protocol.h"

namespace vexlar {

namespace {

bool has(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

// The interface sends "option NAME" or "option NAME=VALUE": the name begins
// the text, so that a value (a path, a variant name) never sets another option.
bool names_option(const char* text, const char* name) {
    // A match of n characters proves that the text is at least that long, so text[n] is at worst
    // the terminator. That character has to end the name: "Load variants=1" passes, "Load
    // variantsX" does not.
    const std::size_t n = std::strlen(name);
    return std::strncmp(text, name, n) == 0 &&
           (text[n] == '=' || text[n] == 0 || std::isspace(static_cast<unsigned char>(text[n])));
}

// The built-in choices of "Variant fairy selects" and of the console rule;
// none when the text names none of them.
variant_setup built_in_fairy_choice(const char* choice, const char* line) {
    if (has(choice, "Normal")) return setup_chess;
    if (has(choice, "Maharaja")) return setup_maharaja;
    if (has(choice, "Amazon")) return setup_amazon_chess;
    if (has(choice, "Pocket Knight")) return setup_pocket_knight_chess;
    // "Grand" also occurs in "Indian Grand", so the longer name has to be tested first.
    if (has(line, "Indian Grand")) return setup_indian_grand_chess;
    if (has(line, "Grand")) return setup_grand_chess;
    return nullptr;
}

// Whether the name is one the engine offers for a built-in rule set: the
// names XBoard sends, "fairy" and the choices of "Variant fairy selects".
// These keep their meaning whatever the variant file names.
bool is_built_in_name(const char* name) {
    if (std::strcmp(name, "fairy") == 0) return true;
    for (const char* n : xboard_variant_names)
        if (std::strcmp(name, n) == 0) return true;
    for (const char* n : fairy_variant_names)
        if (std::strcmp(name, n) == 0) return true;
    return false;
}

// The last file variant whose name equals the value exactly; -1 when none.
int find_file_variant(const char* value) {
    int found = -1;
    for (std::size_t i = 0; i < file_variant_names.size(); ++i)
        if (file_variant_names[i] == value) found = static_cast<int>(i);
    return found;
}

// Blanks inside the value survive, and a value of blanks alone becomes empty. The cast is needed
// because isspace is undefined for negative char values.
std::string trimmed_value(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    std::string value = text;
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    return value;
}

}  // namespace

void report_unreadable_variant_file() {
    // An empty path names no file: it is how a variant file is given up.
    if (variant_file_path.empty()) return;
    send_telluser("Warning: cannot read the variant file '%s'; it offers no variants\n", variant_file_path.c_str());
}

void handle_option(const char* line) {
    const char* rest = text_from(line, 8);
    // A button of the kind "-reset" has the interface forget the options;
    // the engine defines them anew, ending with "feature done=1".
    if (names_option(rest, "Load variants")) {
        send_variant_options();
        send_to_gui("feature done=1\n");
    }
    if (names_option(rest, "Variant configuration file")) {
        variant_file_path = trimmed_value(text_from(line, 35));
        if (!read_variant_names(variant_file_path.c_str())) report_unreadable_variant_file();
        // Where the interface has no such button, "Variant fairy selects" is
        // sent again by itself, so that it offers the file's names. Not
        // framed by "feature done=0": XBoard 4.9.1 cannot take its handshake
        // reopened once it is over, and dies. Nor with the other options:
        // it adds an option sent again as one more of that name, in its
        // dialog too, so only the one that changed is sent.
        if (resend_options) send_fairy_option();
    }
    if (names_option(rest, "Variant fairy selects")) {
        const char* choice = text_from(line, 29);
        const char* value = text_from(line, 30);
        // A file variant chosen by its whole name is that variant, even when
        // its name contains the word of a built-in one ("Grand Throne").
        const bool file_name = !is_built_in_name(value) && find_file_variant(value) >= 0;
        const variant_setup built_in = file_name ? nullptr : built_in_fairy_choice(choice, line);
        if (built_in) {
            fairy_setup = built_in;
        } else {
            const bool current_was_fairy = current_setup == fairy_setup;
            fairy_setup = setup_chess;
            const int index = find_file_variant(value);
            if (index >= 0) {
                selected_file_variant = index;
                fairy_setup = setup_variant_from_file;
            } else {
                send_to_gui("telluser Warning: could not find variant '%s'\n", value);
            }
            if (current_was_fairy) current_setup = fairy_setup;
        }
    }
    if (names_option(rest, "Variant seirawan selects")) {
        const char* choice = text_from(line, 32);
        seirawan_setup = has(choice, "None")            ? nullptr
                         : has(choice, "Pocket Knight") ? setup_pocket_knight_chess
                         : has(choice, "Burmese")       ? setup_burmese_chess
                                                        : nullptr;
    }
}

void handle_variants(const char*) {
    for (const char* name : xboard_variant_names) std::printf("%s\n", name);
    for (const char* name : fairy_variant_names) std::printf("%s\n", name);
    for (const std::string& name : file_variant_names) std::printf("%s\n", name.c_str());
}

void handle_variant(const char* line) {
    static constexpr struct {
        const char* word;
        const char* other_word;
        variant_setup setup;
    } choices[] = {
        {"normal", "fischerandom", setup_chess},
        {"berolina", nullptr, setup_berolina_chess},
        {"pocketknight", nullptr, setup_pocket_knight_chess},
        {"amazon", nullptr, setup_amazon_chess},
        {"spartan", nullptr, setup_spartan_chess},
        {"knightmate", nullptr, setup_knightmate},
        {"maharaja", nullptr, setup_maharaja},
        {"makruk", nullptr, setup_makruk},
        {"seirawan", nullptr, nullptr},
        {"burmese", nullptr, setup_burmese_chess},
        {"shatranj", nullptr, setup_shatranj},
        {"capablanca", "caparandom", setup_capablanca_chess},
        {"gothic", nullptr, setup_gothic_chess},
        {"janus", nullptr, setup_janus_chess},
        {"courier", nullptr, setup_courier_chess},
        {"xiangqi", nullptr, setup_xiangqi},
        {"grand", nullptr, setup_grand_chess},
    };
    const char* name = text_from(line, 9);
    bool matched = false;
    // At the console a file variant can be named directly; its whole name
    // wins over the words of the built-in names that it may contain.
    if (const int index = xboard_mode || is_built_in_name(name) ? -1 : find_file_variant(name); index >= 0) {
        matched = true;
        selected_file_variant = index;
        fairy_setup = current_setup = setup_variant_from_file;
    }
    for (const auto& choice : choices) {
        if (matched) break;
        if (!has(line, choice.word) && !(choice.other_word && has(line, choice.other_word))) continue;
        matched = true;
        if (std::strcmp(choice.word, "seirawan") != 0) {
            current_setup = choice.setup;
        } else if (seirawan_setup) {
            current_setup = seirawan_setup;
        } else {
            send_telluser(
                "Variant 'seirawan' is not supported, but can be used to play a number of games that involve drops. "
                "Please select a variant from the menu.\n");
        }
    }
    if (!matched && has(line, "fairy")) {
        matched = true;
        current_setup = fairy_setup;
    }
    if (!matched) {
        if (xboard_mode) {
            send_telluser("Unknown variant '%s' selected, defaulting to normal\n", name);
            current_setup = setup_chess;
        } else {
            fairy_setup = built_in_fairy_choice(name, line);
            if (!fairy_setup) {
                const int index = find_file_variant(name);
                if (index >= 0) {
                    selected_file_variant = index;
                    fairy_setup = setup_variant_from_file;
                }
            }
            if (fairy_setup) current_setup = fairy_setup;
            else send_telluser("Unknown variant '%s'\n", name);
        }
    }
    start_game(true);
}

}  // namespace vexlar
