// Writing a stream to standard output (an answer, or pictures) the way a
// pipe's reader expects: a reader that has left ends the writing normally,
// not with a signal; any other failure is said.
#pragma once

#include <string>

namespace platform::host {

enum class Streamed { Whole, ReaderLeft, Failed };

// Writes all of `text` to the descriptor `fd` (after what stdio holds for
// it); with Failed, `error` says why in a few words.
Streamed WriteStream(int fd, const std::string& text, std::string& error);

// A message box where no one can answer it, as a line "CAPTION: TEXT": an
// answer of the program's (the About box) on standard output, a complaint on
// standard error. Returns why the answer could not be written; empty if it
// was, or the reader left.
std::string WriteBoxLine(const std::string& caption, const std::string& text, bool answer);

} // namespace platform::host
