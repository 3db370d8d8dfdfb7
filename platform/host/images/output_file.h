// The files the host writes for the user (snapshots, recordings): each is
// written as NAME.part, made exclusively and never through a link, held
// while it is written, and renamed to NAME when it is whole.
#pragma once

#include <string>

namespace platform::host {

// Makes `path`.part for writing, as the user's files are made (0666 less the
// umask). One that no copy holds was left by a copy that was killed, and is
// taken over. -1, with a one-line reason, when it cannot be made, or when
// another copy writes it (or it is a link, or another user's).
int CreatePartial(const std::string& path, std::string& error);
// Renames the whole file into place while it is still held, then closes
// `fd`; false, with a one-line reason, when either fails: then nothing is left.
bool CommitPartial(const std::string& path, int fd, std::string& error);
// Removes the file and closes `fd` (when it is open).
void RemovePartial(const std::string& path, int fd);
// The one-line reason for a write of `path` that failed with `error` (an
// errno value; 0 when the system gave none).
std::string CannotWrite(const std::string& path, int error);

} // namespace platform::host
