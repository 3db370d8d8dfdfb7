// The scalable font resource file (.FOT): a small Windows module (a DOS
// stub, then a New Executable header) whose resources are a font directory
// and one FONT resource; the FONT resource's face field is followed by the
// path of the TrueType file it stands for.
#include "platform/gdi/font_resource_file.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform::gdi {
namespace {

constexpr uint16_t RT_FONT = 0x8008;    // 0x8000 | 8
constexpr uint16_t RT_FONTDIR = 0x8007; // 0x8000 | 7
constexpr int kNeOffset = 0x40;         // the NE header follows a 64-byte stub

class Writer {
public:
    void Byte(unsigned v) { bytes.push_back(uint8_t(v)); }
    void Word(unsigned v)
    {
        Byte(v & 0xFF);
        Byte((v >> 8) & 0xFF);
    }
    void Dword(uint32_t v)
    {
        Word(v & 0xFFFF);
        Word(v >> 16);
    }
    void Text(const std::string& s, size_t width) // zero-filled to width
    {
        for (size_t i = 0; i < width; ++i)
            Byte(i < s.size() ? uint8_t(s[i]) : 0);
    }
    void Sz(const std::string& s) { Text(s, s.size() + 1); }
    void Pascal(const std::string& s) // a length byte, then the characters
    {
        Byte(unsigned(s.size()));
        Text(s, s.size());
    }
    void PatchWord(size_t at, unsigned v)
    {
        bytes[at] = uint8_t(v & 0xFF);
        bytes[at + 1] = uint8_t((v >> 8) & 0xFF);
    }
    void PatchDword(size_t at, uint32_t v)
    {
        PatchWord(at, v & 0xFFFF);
        PatchWord(at + 2, v >> 16);
    }
    void Align(size_t to)
    {
        while (bytes.size() % to)
            Byte(0);
    }
    std::vector<uint8_t> bytes;
};

// The FONT resource: a Windows 2.0 font header that holds no glyphs, then
// the face name and the TrueType file's path.
std::vector<uint8_t> FontResource(const FaceInfo& info, const std::string& ttf)
{
    Writer w;
    const int ascent = info.winAscent, cell = info.winAscent + info.winDescent;
    w.Word(0x0200); // dfVersion
    w.Dword(0);     // dfSize, patched below
    w.Text("", 60); // dfCopyright
    w.Word(0x0003); // dfType: a vector font realised by a TrueType file
    w.Word(10);     // dfPoints
    w.Word(96);     // dfVertRes
    w.Word(96);     // dfHorizRes
    w.Word(unsigned(ascent * 10 * 96 / 72 / std::max(1, info.unitsPerEm))); // dfAscent at 10 points
    w.Word(0);                                                              // dfInternalLeading
    w.Word(0);                                                              // dfExternalLeading
    w.Byte(info.italic);                                                    // dfItalic
    w.Byte(0);                                                              // dfUnderline
    w.Byte(0);                                                              // dfStrikeOut
    w.Word(unsigned(info.weight));
    w.Byte(info.symbol ? SYMBOL_CHARSET : ANSI_CHARSET);
    w.Word(0);                                                            // dfPixWidth
    w.Word(unsigned(cell * 10 * 96 / 72 / std::max(1, info.unitsPerEm))); // dfPixHeight
    w.Byte(info.pitchFamily | (info.fixedPitch ? 0 : 1));
    w.Word(unsigned(info.avgCharWidth));
    w.Word(unsigned(info.maxAdvance));
    w.Byte(0x20); // dfFirstChar
    w.Byte(0xFF); // dfLastChar
    w.Byte(0x1F); // dfDefaultChar
    w.Byte(0x00); // dfBreakChar, relative to dfFirstChar
    w.Word(0);    // dfWidthBytes
    const size_t device = w.bytes.size();
    w.Dword(0); // dfDevice
    const size_t face = w.bytes.size();
    w.Dword(0); // dfFace
    w.Dword(0); // dfBitsPointer
    w.Dword(0); // dfBitsOffset
    w.Byte(0);  // dfReserved
    w.PatchDword(device, uint32_t(w.bytes.size()));
    w.Sz("");
    w.PatchDword(face, uint32_t(w.bytes.size()));
    w.Sz(info.family);
    w.Sz(ttf);
    w.PatchDword(2, uint32_t(w.bytes.size()));
    return w.bytes;
}

unsigned ReadWord(const std::vector<uint8_t>& b, size_t at)
{
    return at + 1 < b.size() ? unsigned(b[at] | (b[at + 1] << 8)) : 0;
}
uint32_t ReadDword(const std::vector<uint8_t>& b, size_t at)
{
    return ReadWord(b, at) | (uint32_t(ReadWord(b, at + 2)) << 16);
}

} // namespace

std::vector<uint8_t> FontResourceFile(const FaceInfo& info, const std::string& ttf, bool hidden)
{
    const std::vector<uint8_t> font = FontResource(info, ttf);
    Writer w;
    // The DOS stub: "MZ" and, at 0x3C, where the NE header is.
    w.Text("MZ", 2);
    w.Text("", 0x3C - 2);
    w.Dword(kNeOffset);
    // The NE header, with its tables after it.
    const size_t ne = w.bytes.size();
    w.Text("NE", 2);
    w.Byte(5); // linker version
    w.Byte(10);
    const size_t entryTable = w.bytes.size();
    w.Word(0);      // entry table offset, patched
    w.Word(1);      // entry table length
    w.Dword(0);     // CRC
    w.Word(0x8000); // a library module
    w.Word(0);      // automatic data segment
    w.Word(0);      // heap
    w.Word(0);      // stack
    w.Dword(0);     // CS:IP
    w.Dword(0);     // SS:SP
    w.Word(0);      // segments
    w.Word(0);      // module references
    const size_t nonresidentLength = w.bytes.size();
    w.Word(0);
    const size_t tables = w.bytes.size();
    w.Word(0); // segment table
    w.Word(0); // resource table
    w.Word(0); // resident names
    w.Word(0); // module references
    w.Word(0); // imported names
    const size_t nonresident = w.bytes.size();
    w.Dword(0); // non-resident names, from the file's start
    w.Word(0);  // movable entries
    w.Word(4);  // alignment shift: resources start at multiples of 16
    w.Word(0);  // resource segments
    w.Byte(2);  // for Windows
    w.Byte(0);
    w.Word(0);
    w.Word(0);
    w.Word(0);
    w.Word(0x030A);                                     // Windows 3.10
    w.PatchWord(tables, unsigned(w.bytes.size() - ne)); // no segments
    // Resource table: the font directory and the font.
    w.PatchWord(tables + 2, unsigned(w.bytes.size() - ne));
    w.Word(4);
    std::vector<size_t> offsets;
    for (uint16_t type : {RT_FONTDIR, RT_FONT}) {
        w.Word(type);
        w.Word(1);
        w.Dword(0);
        offsets.push_back(w.bytes.size());
        w.Word(0);                                          // offset, in 16-byte units, patched
        w.Word(0);                                          // length, in 16-byte units, patched
        w.Word(0x0030);                                     // movable, shareable
        w.Word(type == RT_FONT ? 0x8001 : 0x8000 | 0x0FFF); // id 1; the directory's name
        w.Dword(0);
    }
    w.Word(0);
    w.Pascal("FONTDIR");
    w.Byte(0);
    w.PatchWord(tables + 4, unsigned(w.bytes.size() - ne));
    const std::string module = info.family.substr(0, 8);
    w.Pascal(module);
    w.Word(0);
    w.Byte(0);
    w.PatchWord(tables + 6, unsigned(w.bytes.size() - ne));
    w.PatchWord(tables + 8, unsigned(w.bytes.size() - ne));
    w.Byte(0);
    w.PatchWord(entryTable, unsigned(w.bytes.size() - ne));
    w.Byte(0);
    // The module's description names it a TrueType font resource.
    w.PatchDword(nonresident, uint32_t(w.bytes.size()));
    const size_t start = w.bytes.size();
    w.Pascal(std::string("FONTRES 100,96,96 : ") + (hidden ? "" : info.family));
    w.Word(0);
    w.Byte(0);
    w.PatchWord(nonresidentLength, unsigned(w.bytes.size() - start));

    // The resources themselves: the directory holds the one font's header.
    std::vector<std::vector<uint8_t>> data(2);
    Writer dir;
    dir.Word(1);
    dir.Word(1);
    const size_t headerLength = 118;
    dir.bytes.insert(dir.bytes.end(), font.begin(), font.begin() + long(std::min(headerLength, font.size())));
    dir.Sz("");
    dir.Sz(info.family);
    data[0] = dir.bytes;
    data[1] = font;
    for (size_t i = 0; i < 2; ++i) {
        w.Align(16);
        w.PatchWord(offsets[i], unsigned(w.bytes.size() / 16));
        w.PatchWord(offsets[i] + 2, unsigned((data[i].size() + 15) / 16));
        w.bytes.insert(w.bytes.end(), data[i].begin(), data[i].end());
    }
    w.Align(16);
    return w.bytes;
}

// The TrueType file that a font resource file names; empty when the file is
// not one.
std::string TrueTypeFileOf(const std::vector<uint8_t>& b)
{
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z')
        return "";
    const size_t ne = ReadDword(b, 0x3C);
    if (ne + 0x40 > b.size() || b[ne] != 'N' || b[ne + 1] != 'E')
        return "";
    size_t at = ne + ReadWord(b, ne + 0x24);
    const unsigned shift = ReadWord(b, at);
    at += 2;
    while (at + 8 <= b.size()) {
        const unsigned type = ReadWord(b, at), count = ReadWord(b, at + 2);
        if (type == 0)
            break;
        at += 8;
        for (unsigned i = 0; i < count && at + 12 <= b.size(); ++i, at += 12) {
            if (type != RT_FONT)
                continue;
            const size_t offset = size_t(ReadWord(b, at)) << shift, length = size_t(ReadWord(b, at + 2)) << shift;
            if (offset + 118 > b.size() || offset + length > b.size())
                return "";
            const size_t face = offset + ReadDword(b, offset + 0x69);
            if (face >= offset + length)
                return "";
            const size_t faceEnd =
                size_t(std::find(b.begin() + long(face), b.begin() + long(offset + length), 0) - b.begin());
            const size_t path = faceEnd + 1;
            if (path >= offset + length)
                return "";
            const size_t pathEnd =
                size_t(std::find(b.begin() + long(path), b.begin() + long(offset + length), 0) - b.begin());
            return std::string(b.begin() + long(path), b.begin() + long(pathEnd));
        }
    }
    return "";
}

} // namespace platform::gdi
