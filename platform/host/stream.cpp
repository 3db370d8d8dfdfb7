#include "platform/host/stream.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace platform::host {

Streamed WriteStream(int fd, const std::string& text, std::string& error)
{
    if (FILE* held = fd == STDOUT_FILENO ? stdout : fd == STDERR_FILENO ? stderr : nullptr)
        std::fflush(held);
    // SIGPIPE is held off while writing, so that a reader that left is seen
    // as EPIPE here; the signal it raised is taken back before it is let in.
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    Streamed result = Streamed::Whole;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n >= 0) {
            done += size_t(n);
        } else if (errno == EPIPE) {
            const timespec now{0, 0};
            sigtimedwait(&pipe, nullptr, &now);
            result = Streamed::ReaderLeft;
            break;
        } else if (errno != EINTR) {
            error = std::strerror(errno);
            result = Streamed::Failed;
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

std::string WriteBoxLine(const std::string& caption, const std::string& text, bool answer)
{
    std::string why;
    if (WriteStream(answer ? STDOUT_FILENO : STDERR_FILENO, caption + ": " + text + "\n", why) == Streamed::Failed &&
        answer)
        return "cannot write to standard output: " + why;
    return {};
}

} // namespace platform::host
