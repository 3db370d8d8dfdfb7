// The user's quotation file (--quotes FILE, or one chosen in the Windows
// settings), the door to its room: read, made into the saver's format when it
// is written in UTF-8, checked whole and measured, each once and in that
// order, before anything is installed; then handed to the program in place
// of the shipped one.
#pragma once

#include "platform/resources.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quotes {

// How a file the user chose is written: in the saver's own format, or in
// UTF-8 as people write one (the Hebrew in reading order). A name ending in
// ".inp" (in any case) is the saver's format; any other is UTF-8.
enum class QuotationFormat { Saver, Utf8 };
QuotationFormat FormatOfName(const std::string& name);

struct TakenQuotations {
    bool taken = false;
    // What the saver would read: the file, or what was made of it.
    std::string bytes;
    // One line per problem, "NAME:LINE: what" ("NAME: what" for the file as a
    // whole), warnings marked so, in line order.
    std::vector<std::string> report;
    // When the file could not be read at all: why, in one line.
    std::string unreadable;
};

// A file's bytes down the road: made into the saver's format when it is
// UTF-8 (its lines keep their numbers), checked, measured. `hebrewFont` is
// the bytes of the font the Hebrew lines are drawn in.
TakenQuotations TakeQuotations(const std::string& name, std::string_view fileBytes, QuotationFormat format,
                               std::span<const unsigned char> hebrewFont);

// The file at `path` (UTF-8) read, then taken as above; the report names it
// `name`.
TakenQuotations TakeQuotationFile(const std::string& path, const std::string& name, QuotationFormat format,
                                  std::span<const unsigned char> hebrewFont);

// The resources the program runs with: the shipped ones, with the quotation
// text of `quotesFile` (the saver's format) in place of theirs when one is
// given. The file is taken first, its report goes to stderr, and false means
// it is refused. `storage` holds the file's bytes, and must outlive the
// resources.
bool ResourcesWithQuotations(const std::string& quotesFile, std::span<const platform::Resource> shipped,
                             std::vector<platform::Resource>& resources, std::string& storage);
// The same for the file at `path`, written in `format`, whose report names
// it `name` (the web page's: the address the file came from).
bool ResourcesWithQuotations(const std::string& path, const std::string& name, QuotationFormat format,
                             std::span<const platform::Resource> shipped, std::vector<platform::Resource>& resources,
                             std::string& storage);

} // namespace quotes
