// The files the host writes for the user (snapshots, recordings): each is
// written as NAME.part, made exclusively and never through a link, and
// renamed to NAME when it is whole.
#pragma once

#include <string>

namespace platform::host {

// Makes `path`.part for writing, as the user's files are made (0666 less the
// umask). -1, with a one-line reason, when it cannot be made or already
// exists (a link, another copy's file).
int CreatePartial(const std::string& path, std::string& error);
// Renames the whole file into place; false when it cannot be.
bool CommitPartial(const std::string& path);
void RemovePartial(const std::string& path);

} // namespace platform::host
