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

// The program's resources with the quotation text of `type` replaced by
// `bytes`, which must outlive them.
std::vector<Resource> WithQuotations(std::span<const Resource> resources, uint16_t type, const std::string& bytes);

} // namespace platform::host
