// Measuring text in the faces the program would get, before it runs: for
// checking a quotation file whole before anything is installed. A font of
// the program's own, not yet in the font table, is looked at from memory.
#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class FontProbe {
public:
    explicit FontProbe(std::span<const unsigned char> ownFont);
    ~FontProbe();
    FontProbe(const FontProbe&) = delete;
    FontProbe& operator=(const FontProbe&) = delete;

    // The byte codes the program's own font has a glyph for.
    std::bitset<256> OwnGlyphs() const;
    // The height that font enumeration gives the family of exactly this
    // name (the program's own font among them); nothing when there is none.
    std::optional<int> EnumeratedHeight(const std::string& family) const;
    // The width in pixels of `text` (Windows-1252, or a symbol font's codes)
    // in the face that CreateFont would give for this name and height (a
    // negative height is a character height, as in a LOGFONT).
    int Width(const std::string& face, int height, std::string_view text) const;

private:
    struct Own;
    std::unique_ptr<Own> own_;
};

} // namespace platform
