// The engine program as a child process, fed line by line through its
// standard input while its standard output is read with timeouts. Timeouts
// are generous: they bound a hang, they do not measure speed.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vexlar::testing {

// A thinking line (depth, score, time, nodes, line), at the console after
// the prompt.
inline bool is_thinking_line(const std::string& line) {
    static const std::regex shape(R"(^(#\[[^\]]*\] \d+[wb]\+?>)? *\d+ +-?\d+ +\d+ +\d+ .*)");
    return std::regex_match(line, shape);
}
inline bool is_move_line(const std::string& line) { return line.rfind("move ", 0) == 0; }

class engine_process {
public:
    using clock = std::chrono::steady_clock;

    explicit engine_process(const std::string& program, const std::vector<std::string>& arguments = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ < 0) return;
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_engine_ = in[1];
        from_engine_ = out[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~engine_process() {
        if (to_engine_ >= 0) close(to_engine_);
        if (from_engine_ >= 0) close(from_engine_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    engine_process(const engine_process&) = delete;
    engine_process& operator=(const engine_process&) = delete;

    bool started() const { return to_engine_ >= 0; }

    // The end of input, as when the interface goes away.
    void close_input() {
        if (to_engine_ >= 0) close(to_engine_);
        to_engine_ = -1;
    }

    void send(const std::string& line) const {
        const std::string text = line + "\n";
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(to_engine_, text.data() + done, text.size() - done);
            if (n <= 0 && errno != EINTR) return;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }

    // The next output line, or none when the timeout passes or the output
    // ends first.
    std::optional<std::string> next_line(std::chrono::milliseconds timeout) {
        const auto deadline = clock::now() + timeout;
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                lines_.push_back(line);
                return line;
            }
            if (!read_more(deadline)) return std::nullopt;
        }
    }

    // Whether the output not yet read as lines begins with the text, once
    // enough of it has come: a prompt stands at the start of a line that
    // ends only when the engine writes more.
    bool next_output_begins(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = clock::now() + timeout;
        while (pending_.size() < text.size())
            if (!read_more(deadline)) break;
        return pending_.compare(0, text.size(), text) == 0;
    }

    // Lines up to and including the first that satisfies the test; none if
    // it does not come in time. The lines before it are returned too.
    std::optional<std::vector<std::string>> read_until(const std::function<bool(const std::string&)>& wanted,
                                                       std::chrono::milliseconds timeout) {
        const auto deadline = clock::now() + timeout;
        std::vector<std::string> seen;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            const auto line = next_line(left.count() > 0 ? left : std::chrono::milliseconds(0));
            if (!line) return std::nullopt;
            seen.push_back(*line);
            if (wanted(*line)) return seen;
        }
    }

    // The lines up to the answer to a ping sent now, without the answer.
    std::optional<std::vector<std::string>> lines_until_pong(int id, std::chrono::milliseconds timeout) {
        send("ping " + std::to_string(id));
        const std::string pong = "pong " + std::to_string(id);
        auto lines = read_until([&pong](const std::string& line) { return line == pong; }, timeout);
        if (lines) lines->pop_back();
        return lines;
    }

    // Waits for the process to end; its exit status, or none on a timeout
    // or when it did not exit normally.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout) {
        const auto deadline = clock::now() + timeout;
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                if (!WIFEXITED(status)) return std::nullopt;
                return WEXITSTATUS(status);
            }
            if (clock::now() > deadline) return std::nullopt;
            usleep(10000);
        }
    }

    // Every line read so far, for messages of failed checks.
    std::string transcript() const {
        std::string text;
        for (const std::string& line : lines_) text += line + "\n";
        return text;
    }

private:
    // Adds what the engine has written to the pending output, waiting at most
    // until the deadline; false when the deadline passes or the output ends.
    bool read_more(clock::time_point deadline) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) return false;
            pollfd request{from_engine_, POLLIN, 0};
            if (poll(&request, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[65536];
            const ssize_t n = read(from_engine_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
    }

    pid_t pid_ = -1;
    int to_engine_ = -1;
    int from_engine_ = -1;
    bool exited_ = false;
    std::string pending_;
    std::vector<std::string> lines_;
};

// What the engine answers, thinking lines left out, to the lines and to
// everything they start, up to the pong of a ping sent after them.
inline std::vector<std::string> replies_to(engine_process& engine, const std::vector<std::string>& lines, int id) {
    for (const std::string& line : lines) engine.send(line);
    const auto seen = engine.lines_until_pong(id, std::chrono::seconds(60));
    if (!seen) return {"no pong " + std::to_string(id)};
    std::vector<std::string> replies;
    for (const std::string& line : *seen)
        if (!is_thinking_line(line)) replies.push_back(line);
    return replies;
}

}  // namespace vexlar::testing
