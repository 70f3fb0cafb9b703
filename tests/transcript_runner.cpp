// Runs the engine on one transcript case and compares its standard output,
// byte for byte, with the case's expected output.
//
//   transcript_runner PROGRAM CASE_DIR NAME VERSION_HEADER
//
// NAME.in is the engine's standard input, NAME.out the expected standard
// output, in which @REVISION@ and @BUILD@ stand for the version texts of the
// build (read from the version header the build wrote, so that they follow a
// new commit as the program does) and @NUMBER@ for any run of decimal digits (what depends on the
// machine, such as the memory it can give). An optional NAME.args holds command-line arguments, one a line. The
// engine runs in CASE_DIR and must exit with status 0.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Returns nullopt when the file cannot be opened, which keeps a missing file apart from an empty
// one: main stops on a missing .out file, while read_arguments takes a missing .args file as no
// arguments.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search resumes behind the inserted value, so a value that itself contains the token is not
// expanded again and the loop ends.
void replace_all(std::string& text, const std::string& token, const std::string& value) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

std::vector<std::string> read_arguments(const std::string& path) {
    std::vector<std::string> arguments;
    const auto text = read_file(path);
    if (!text) return arguments;
    std::istringstream lines(*text);
    // A line is passed on whole, blanks included, as one argument. Empty lines are skipped, so an
    // empty argument cannot be given.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) arguments.push_back(line);
    return arguments;
}

struct run_result {
    std::string output;
    int status = -1;
};

// Forks, runs the program with its input file as standard input, and collects its standard output
// through a pipe. Only a failing pipe or fork gives nullopt; a failure in the child shows up as
// exit status 127.
std::optional<run_result> run_program(const std::string& program, const std::string& dir,
                                      const std::string& input_path, const std::vector<std::string>& arguments) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        // Opened before chdir, so a relative input path still counts from the runner's own
        // directory. A relative program path is resolved by execv after the chdir, and so counts
        // from dir.
        const int in = open(input_path.c_str(), O_RDONLY);
        if (in < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out[1], 1);
        close(in);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unflushed and skips its exit handlers.
        _exit(127);
    }
    // The parent must give up its write end, or the read loop would never see end of file.
    close(out[1]);
    run_result result;
    char buffer[65536];
    for (;;) {
        // The pipe is drained before waitpid: a program that writes more than the pipe holds would
        // otherwise block while the runner waits for it to exit.
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(out[0]);
    while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

// The text of a "#define NAME "..."" line of the version header.
std::optional<std::string> read_define(const std::string& header, const std::string& name) {
    const std::string start = "#define " + name + " \"";
    const std::size_t at = header.find(start);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = at + start.size(), to = header.find('"', from);
    if (to == std::string::npos) return std::nullopt;
    return header.substr(from, to - from);
}

// main leaves this token in the expected text; first_difference matches it while comparing.
constexpr const char* any_number = "@NUMBER@";

// Where the output first departs from the expected text: the offsets in
// both, or none when it matches.
std::optional<std::pair<std::size_t, std::size_t>> first_difference(const std::string& expected,
                                                                    const std::string& actual) {
    const std::string number = any_number;
    std::size_t i = 0, j = 0;
    // Runs until both texts are used up, so surplus text on either side counts as a difference. i
    // never passes expected.size(), which compare needs in order not to throw.
    while (i < expected.size() || j < actual.size()) {
        if (expected.compare(i, number.size(), number) == 0) {
            // Takes the whole run of digits and needs at least one. With "@NUMBER@ MB" against
            // "512 MB", j goes from 0 to 3 and i from 0 to 8, and the comparison goes on at the
            // blank.
            const std::size_t digits = j;
            while (j < actual.size() && actual[j] >= '0' && actual[j] <= '9') ++j;
            if (j == digits) return std::make_pair(i, j);
            i += number.size();
        } else if (i < expected.size() && j < actual.size() && expected[i] == actual[j]) {
            ++i;
            ++j;
        } else {
            return std::make_pair(i, j);
        }
    }
    return std::nullopt;
}

// Makes a stretch of output printable on one line. count limits the bytes read, not the characters
// written, and the stretch is cut at the end of the text.
std::string escaped(const std::string& text, std::size_t from, std::size_t count) {
    std::string s;
    for (std::size_t i = from; i < text.size() && i < from + count; ++i) {
        // Unsigned, so that a byte such as 0xE9 prints as \xE9 and is not sign-extended to eight
        // hex digits, which would not fit in hex.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char hex[8];
        if (c == '\n') s += "\\n";
        else if (c == '\\') s += "\\\\";
        else if (c >= 0x20 && c < 0x7F) s += static_cast<char>(c);
        else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PROGRAM CASE_DIR NAME VERSION_HEADER\n", argv[0]);
        return 2;
    }
    const auto header = read_file(argv[4]);
    const auto revision = header ? read_define(*header, "VEXLAR_REVISION_TEXT") : std::nullopt;
    const auto build = header ? read_define(*header, "VEXLAR_BUILD_TEXT") : std::nullopt;
    if (!revision || !build) {
        std::fprintf(stderr, "%s holds no version texts\n", argv[4]);
        return 2;
    }
    const std::string program = argv[1], dir = argv[2], name = argv[3];
    const std::string base = dir + "/" + name;
    auto expected = read_file(base + ".out");
    if (!expected) {
        std::fprintf(stderr, "%s.out is missing\n", base.c_str());
        return 2;
    }
    replace_all(*expected, "@REVISION@", *revision);
    replace_all(*expected, "@BUILD@", *build);

    const auto result = run_program(program, dir, base + ".in", read_arguments(base + ".args"));
    if (!result) {
        std::perror("cannot start the program");
        return 2;
    }
    bool passed = true;
    if (!WIFEXITED(result->status) || WEXITSTATUS(result->status) != 0) {
        if (WIFSIGNALED(result->status))
            std::fprintf(stderr, "%s: killed by signal %d\n", name.c_str(), WTERMSIG(result->status));
        else
            std::fprintf(stderr, "%s: exit status %d, expected 0\n", name.c_str(), WEXITSTATUS(result->status));
        passed = false;
    }
    const std::string& actual = result->output;
    if (const auto at = first_difference(*expected, actual)) {
        const auto [e, a] = *at;
        std::fprintf(stderr, "%s: output differs at byte %zu (expected %zu bytes, got %zu)\n", name.c_str(), a,
                     expected->size(), actual.size());
        std::fprintf(stderr, "  expected: ...%s...\n", escaped(*expected, e > 40 ? e - 40 : 0, 120).c_str());
        std::fprintf(stderr, "  actual:   ...%s...\n", escaped(actual, a > 40 ? a - 40 : 0, 120).c_str());
        passed = false;
    }
    return passed ? 0 : 1;
}
