// Whole files on Windows, named by UTF-8 paths: read with a limit, and
// written so that a reader sees the old file or the new one, never half.
#pragma once

#include <string>
#include <string_view>

namespace platform::host::win32 {

// The file's bytes; false when it cannot be read or is larger than `most`,
// and `error` says why in one line.
bool ReadWholeFile(const std::string& path, size_t most, std::string& bytes, std::string& error);
// Writes the file through a temporary one beside it, making its folder
// first; nothing is left behind when it fails.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace platform::host::win32
