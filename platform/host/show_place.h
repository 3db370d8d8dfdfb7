// Where the show stopped, kept per user between runs so that a new start goes
// on with the quotation and the scatter that one endless run would show. The
// place is kept as a few lines of text, the same on every system, for one
// quotation file: each file has its own, named by its contents.
#pragma once

#include "platform/resources.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::host {

// What names a quotation file's place: a hash of its bytes, so that a file
// changed since is a file of its own.
uint64_t QuotationsKey(std::span<const unsigned char> quotations);

// The text a place is kept as, for the file of `key`.
std::string ShowPlaceText(const ShowPlace& place, uint64_t key);
// The place kept in `text`; nothing when the text is not one whole, for this
// file, or when it names no record of it (a place from elsewhere, a broken
// file): the show then starts at its start.
std::optional<ShowPlace> ParseShowPlace(const std::string& text, uint64_t key,
                                        std::span<const unsigned char> quotations);

// Where this system keeps the text: a file under $XDG_STATE_HOME/dovrelin/ on
// Linux, a value under HKEY_CURRENT_USER\Software\Dovrelin on Windows, an item
// of the browser's local storage for a web page.
// Nothing when none is kept (or it cannot be read).
std::optional<std::string> LoadShowText(uint64_t key);
// Writes it whole, in one step: a reader finds the old text or the new one.
// False with a one-line reason.
bool SaveShowText(uint64_t key, const std::string& text, std::string& error);

} // namespace platform::host
