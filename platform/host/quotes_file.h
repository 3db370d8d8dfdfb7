// The user's quotation file (--quotes FILE, or one chosen in the Windows
// settings): read, checked whole and measured before anything is installed,
// then handed to the program in place of the shipped one.
#pragma once

#include "platform/resources.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

// Checks a quotation file's bytes whole; `report` gets one line per problem
// ("NAME:LINE: what", warnings marked so). False when the file is refused.
// `hebrewFont` is the bytes of the font the Hebrew lines are drawn in.
bool CheckQuotationBytes(const std::string& name, std::string_view bytes, std::span<const unsigned char> hebrewFont,
                         std::vector<std::string>& report);

// Reads the file (its path in UTF-8) and checks it as above.
bool LoadQuotations(const std::string& path, std::span<const unsigned char> hebrewFont, std::string& bytes,
                    std::vector<std::string>& report);

// How a file the user chose is written: in the saver's own format, or in
// UTF-8 as people write one (quotes_utf8.h). A name ending in ".inp" (in any
// case) is the saver's format; any other is UTF-8.
enum class QuotationFormat { Saver, Utf8 };
QuotationFormat FormatOfName(const std::string& name);

// A file the user chose, made into the saver's format when it is UTF-8 (its
// lines keep their numbers), then checked as above; a line that cannot be
// made into the saver's format is reported the same way. `bytes` gets what
// the saver would read. False when the file is refused.
bool TakeQuotations(const std::string& name, std::string_view fileBytes, QuotationFormat format,
                    std::span<const unsigned char> hebrewFont, std::string& bytes, std::vector<std::string>& report);

// The resources the program runs with: the shipped ones, with the quotation
// text of `quotesFile` in place of theirs when one is given. The file is
// checked first, its report goes to stderr, and false means it is refused.
// `storage` holds the file's bytes, and must outlive the resources.
bool ResourcesWithQuotations(const std::string& quotesFile, std::span<const Resource> shipped,
                             std::vector<Resource>& resources, std::string& storage);

} // namespace platform::host
