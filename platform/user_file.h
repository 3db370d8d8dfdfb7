// A file the user names (a quotation file of their own), read whole before
// anything is taken from it: only a regular file, and never past a limit, so
// that a device, a FIFO or a file that grows cannot hold the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

struct UserFile {
    enum class Status { Read, Unreadable, TooLarge };
    Status status = Status::Unreadable;
    std::string bytes;  // when Read
    uintmax_t size = 0; // when TooLarge: the file's size as the system gives it; 0 when it gives less
                        // than was read (a file that grew, or one of /proc)
    std::string error;  // when Unreadable: why, in a few words

    static UserFile Unreadable(std::string why)
    {
        UserFile file;
        file.error = std::move(why);
        return file;
    }
    static UserFile TooLarge(uintmax_t size)
    {
        UserFile file;
        file.status = Status::TooLarge;
        file.size = size;
        return file;
    }
};

// Reads the file at `path` (UTF-8) when it is regular and holds at most
// `most` bytes.
UserFile ReadUserFile(const std::string& path, size_t most);

} // namespace platform
