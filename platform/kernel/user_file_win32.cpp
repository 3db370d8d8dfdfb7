#include "platform/user_file.h"

#include <filesystem>
#include <fstream>

namespace platform {

UserFile ReadUserFile(const std::string& path, size_t most)
{
    // A UTF-8 path opens as one on Windows too.
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    std::error_code why;
    if (!std::filesystem::is_regular_file(name, why))
        return UserFile::Unreadable(why ? why.message() : "not a regular file");
    // The size Windows gives, so that a file far too large is said to be as
    // large as it is, and none of it is read.
    const uintmax_t size = std::filesystem::file_size(name, why);
    if (why)
        return UserFile::Unreadable(why.message());
    if (size > most)
        return UserFile::TooLarge(size);
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return UserFile::Unreadable("it cannot be opened");
    // One byte past the limit is read: enough to tell a file that grew while
    // it was read.
    UserFile file;
    file.bytes.resize(most + 1);
    in.read(file.bytes.data(), std::streamsize(file.bytes.size()));
    if (in.bad())
        return UserFile::Unreadable("it cannot be read");
    const size_t done = size_t(in.gcount());
    if (done > most) {
        const uintmax_t grown = std::filesystem::file_size(name, why);
        return UserFile::TooLarge(!why && grown > most ? grown : 0);
    }
    file.bytes.resize(done);
    file.status = UserFile::Status::Read;
    return file;
}

} // namespace platform
