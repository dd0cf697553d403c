// One write per log line.
#include "server_log.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <unistd.h>

namespace devbackend {

void logLine(std::string_view line)
{
    static std::mutex mutex;
    std::string text(line);
    text += '\n';
    std::lock_guard lock(mutex);
    // A write to a file or pipe takes the whole line at once; the loop only
    // finishes one a signal or a full pipe cut short.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t done = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (done > 0) {
            written += static_cast<std::size_t>(done);
        } else if (done == 0 || errno != EINTR) {
            return; // the log is gone: nothing to tell it to
        }
    }
}

} // namespace devbackend
