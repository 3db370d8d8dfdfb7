#include "platform/user_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

UserFile ReadUserFile(const std::string& path, size_t most)
{
    // Opened without waiting (a FIFO with no writer would block), and taken
    // only as a regular file: a device or a FIFO can be read for ever.
    const Descriptor d{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat st;
    if (d.fd < 0 || fstat(d.fd, &st) != 0)
        return UserFile::Unreadable(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return UserFile::Unreadable("not a regular file");
    if (uintmax_t(st.st_size) > most)
        return UserFile::TooLarge(uintmax_t(st.st_size));
    // One byte past the limit is read: enough to tell a file that grew while
    // it was read.
    UserFile file;
    file.bytes.resize(most + 1);
    size_t done = 0;
    while (done < file.bytes.size()) {
        const ssize_t n = read(d.fd, file.bytes.data() + done, file.bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return UserFile::Unreadable(std::strerror(errno));
        if (n == 0)
            break;
        done += size_t(n);
    }
    if (done > most) {
        const uintmax_t now = fstat(d.fd, &st) == 0 ? uintmax_t(st.st_size) : 0;
        return UserFile::TooLarge(now > most ? now : 0);
    }
    file.bytes.resize(done);
    file.status = UserFile::Status::Read;
    return file;
}

} // namespace platform
