// Where a font's bytes are. Internal to platform/.
#pragma once

#include <memory>
#include <span>
#include <string>

namespace platform::gdi {

// A font file, or a font in memory: one built into the program, or bytes
// that `keep` holds for as long as anything reads the font.
struct FontSource {
    std::string path;
    std::span<const unsigned char> memory;
    std::shared_ptr<const void> keep;

    bool InMemory() const { return !memory.empty(); }
};

} // namespace platform::gdi
