// The text a show's place is kept as, and the name of a quotation file's.
#include "platform/host/show_place.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace platform::host {
namespace {

constexpr const char* kFirstLine = "dovrelin show 1";

std::string Hex(uint64_t key)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, key);
    return text;
}

// A line "NAME DIGITS" with the number up to 2^32 - 1.
bool Field(const std::string& line, const std::string& name, uint32_t& out)
{
    if (line.compare(0, name.size() + 1, name + " ") != 0)
        return false;
    const std::string digits = line.substr(name.size() + 1);
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long n = std::strtoull(digits.c_str(), nullptr, 10);
    if (n > 0xFFFFFFFFull)
        return false;
    out = uint32_t(n);
    return true;
}

// Whether a record's marker line, or the end line, begins at `offset`.
bool MarkerAt(std::span<const unsigned char> file, uint32_t offset)
{
    if (offset >= file.size() || (offset > 0 && file[offset - 1] != '\n') || file.size() - offset < 3)
        return false;
    const std::string marker(reinterpret_cast<const char*>(file.data()) + offset, 3);
    return marker == "NEW" || marker == "END";
}

} // namespace

uint64_t QuotationsKey(std::span<const unsigned char> quotations)
{
    // FNV-1a, 64 bits: a different file, even by one byte, has another name.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : quotations)
        hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::string ShowPlaceText(const ShowPlace& place, uint64_t key)
{
    return std::string(kFirstLine) + "\nquotations " + Hex(key) + "\noffset " + std::to_string(place.offset) +
           "\nrandom " + std::to_string(place.random) + "\n";
}

std::optional<ShowPlace> ParseShowPlace(const std::string& text, uint64_t key,
                                        std::span<const unsigned char> quotations)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ShowPlace place;
    if (text.empty() || text.back() != '\n' || lines.size() != 4 || lines[0] != kFirstLine ||
        lines[1] != "quotations " + Hex(key) || !Field(lines[2], "offset", place.offset) ||
        !Field(lines[3], "random", place.random) || !MarkerAt(quotations, place.offset))
        return std::nullopt;
    return place;
}

} // namespace platform::host
