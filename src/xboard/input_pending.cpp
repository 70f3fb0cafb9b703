#include <poll.h>
#include <unistd.h>

#include "search/time_control.h"

namespace vexlar {

// Pipes, files and terminals alike are asked through poll, which never
// blocks with a zero timeout. A hung-up or failed descriptor counts as
// input, so that the next read meets the end of input and the engine stops.
bool is_input_pending() {
    pollfd request{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&request, 1, 0);
    if (ready < 0) return true;
    return ready > 0 && (request.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace vexlar
