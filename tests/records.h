// Quotation files made in tests.
#pragma once

#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

// A stream over the bytes of a file made in the test.
struct Stream {
    std::string bytes;
    FILE* file;
    explicit Stream(std::string text) : bytes(std::move(text)), file(fmemopen(bytes.data(), bytes.size(), "r")) {}
    ~Stream() { std::fclose(file); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

inline std::string Lines(const std::vector<std::string>& lines, const char* end = "\n")
{
    std::string s;
    for (const std::string& line : lines)
        s += line + end;
    return s;
}

// One record: English lines, Hebrew lines (bytes of the Hebrew font), source.
inline std::vector<std::string> Record(const std::string& countEnglish, const std::vector<std::string>& english,
                                       const std::string& countHebrew, const std::vector<std::string>& hebrew,
                                       const std::string& source, const std::string& marker = "NEW ////")
{
    std::vector<std::string> r = {marker, "arial Narrow", countEnglish};
    r.insert(r.end(), english.begin(), english.end());
    r.push_back("dvhebrew");
    r.push_back(countHebrew);
    r.insert(r.end(), hebrew.begin(), hebrew.end());
    r.push_back("Arial");
    r.push_back("255 255 255");
    r.push_back(source);
    return r;
}

inline std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The glyphs of a Hebrew font that draws the printable ASCII bytes, for the
// check of a file's Hebrew lines.
inline std::bitset<256> PrintableGlyphs()
{
    std::bitset<256> glyphs;
    for (int b = 0x20; b < 0x7F; ++b)
        glyphs[size_t(b)] = true;
    return glyphs;
}
