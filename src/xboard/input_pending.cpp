#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "search/time_control.h"

namespace vexlar {

// Pipes, files and terminals alike are asked through poll, which never
// blocks with a zero timeout. A terminal in line mode reports input only once
// a whole line has been typed. A hung-up or failed descriptor counts as
// input, so that the next read meets the end of input and the engine stops;
// a poll cut short by a signal is asked again, as it says nothing about the
// input.
bool is_input_pending() {
    pollfd request{STDIN_FILENO, POLLIN, 0};
    int ready;
    do ready = poll(&request, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return true;
    return ready > 0 && (request.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
}

void wait_for_input() {
    pollfd request{STDIN_FILENO, POLLIN, 0};
    while (poll(&request, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace vexlar
