// Catches what code writes to a file descriptor (standard output or error).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace vexlar::testing {

template <class F>
std::string capture_output(int fd, F&& run) {
    std::fflush(nullptr);
    std::FILE* file = std::tmpfile();
    const int saved = dup(fd);
    dup2(fileno(file), fd);
    run();
    std::fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

}  // namespace vexlar::testing
