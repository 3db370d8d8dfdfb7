// dovrelin.scr's run, for its entry and for tests that run it inside their
// own process: today's screen saver command line read, then the saver's
// rooms on the host's life cycle with the Win32 back end.
#pragma once

#include "platform/host/options.h"

#include <optional>
#include <string>

namespace platform::host::win32 {

// The host's options for a screen saver command line ("/s", "/p 1234",
// ...). Nothing when there is nothing to run: `code` is then the exit code,
// and `error` says why when the line is wrong.
std::optional<Options> SaverOptions(const std::string& line, int& code, std::string& error);

// Runs the saver with `options` to its end: its exit code, and a failure's
// one-line reason in `error`.
int RunSaver(const Options& options, std::string& error);

} // namespace platform::host::win32
