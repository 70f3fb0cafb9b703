// Puts a pipe in place of standard input for one test, so that code which
// polls and reads standard input can be fed line by line.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace vexlar::testing {

class stdin_pipe {
public:
    stdin_pipe() {
        saved_ = dup(0);
        int ends[2];
        if (pipe(ends) != 0) return;
        dup2(ends[0], 0);
        close(ends[0]);
        writer_ = ends[1];
        // As the program runs it: no byte may hide in a stdio buffer.
        std::setvbuf(stdin, nullptr, _IONBF, 0);
        std::clearerr(stdin);
    }
    ~stdin_pipe() {
        close_writer();
        dup2(saved_, 0);
        close(saved_);
        std::clearerr(stdin);
    }
    stdin_pipe(const stdin_pipe&) = delete;
    stdin_pipe& operator=(const stdin_pipe&) = delete;

    void send(const std::string& text) const {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(writer_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    void close_writer() {
        if (writer_ >= 0) close(writer_);
        writer_ = -1;
    }

private:
    int saved_ = -1;
    int writer_ = -1;
};

}  // namespace vexlar::testing
