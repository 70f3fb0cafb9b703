/*
 * Opens a file read-only, then tests the open descriptor itself rather than the path.
 */
#include "board/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexlar {

std::FILE* open_regular_file(const char* path) {
    const int fd = path ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) return nullptr;
    std::FILE* file = nullptr;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        file = ::fdopen(fd, "r");
    // After fdopen succeeds, the stream owns fd and closes it.
    if (!file) ::close(fd);
    return file;
}

}  // namespace vexlar
