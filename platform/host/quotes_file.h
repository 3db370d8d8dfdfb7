// The user's quotation file (--quotes FILE): read, checked whole and measured
// before anything is installed, then handed to the program in place of the
// shipped one.
#pragma once

#include "platform/resources.h"

#include <span>
#include <string>
#include <vector>

namespace platform::host {

// Reads and checks the file; `report` gets one line per problem
// ("FILE:LINE: what", warnings marked so). False when the file is refused.
// `hebrewFont` is the bytes of the font the Hebrew lines are drawn in.
bool LoadQuotations(const std::string& path, std::span<const unsigned char> hebrewFont, std::string& bytes,
                    std::vector<std::string>& report);

// The resources the program runs with: the shipped ones, with the quotation
// text of `quotesFile` in place of theirs when one is given. The file is
// checked first, its report goes to stderr, and false means it is refused.
// `storage` holds the file's bytes, and must outlive the resources.
bool ResourcesWithQuotations(const std::string& quotesFile, std::span<const Resource> shipped,
                             std::vector<Resource>& resources, std::string& storage);

} // namespace platform::host
