/*
 * Keeps one list of font families for the whole process, sorted by name, and picks a face from it
 * for a LOGFONT. The list is built from the system's fonts on first use. AddFontFile and
 * RemoveFontsAddedBy then change it in place, so a Family or FaceEntry pointer must not be held
 * across either call. MapFont hands out shared ownership of the FaceInfo instead, which outlives
 * the entry. It settles the family by name or substitute first, then leaves weight and slant to
 * ClosestFace.
 */
#include "platform/gdi/font_table.h"
#include "platform/system.h"

#include "platform/gdi/system_fonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <tuple>

namespace platform::gdi {
namespace {

struct FontTable {
    std::vector<Family> families;

    // Finds the family or inserts it at its sorted place. The reference holds only until the next
    // insertion, which may move the elements.
    Family& FamilyNamed(const std::string& name)
    {
        auto it = std::lower_bound(families.begin(), families.end(), name,
                                   [](const Family& f, const std::string& n) { return f.name < n; });
        if (it == families.end() || it->name != name)
            it = families.insert(it, Family{name, {}});
        return *it;
    }
};

// Adds the faces of a font; how many were added.
int AddFaces(FontTable& table, const FontSource& source, const std::string& addedBy)
{
    int added = 0;
    // A font file can hold several faces; the first index that Read refuses ends the loop, so an
    // unreadable file adds 0.
    for (int index = 0;; ++index) {
        std::shared_ptr<const FaceInfo> info = FaceInfo::Read(source, index);
        if (!info)
            break;
        FaceEntry face;
        face.source = source;
        face.index = index;
        face.style = info->style;
        face.weight = info->weight;
        face.italic = info->italic;
        face.addedBy = addedBy;
        face.info = info;
        table.FamilyNamed(info->family).faces.push_back(std::move(face));
        ++added;
    }
    return added;
}

// The system's TrueType faces, each under its first family name.
FontTable SystemTable()
{
    FontTable table;
    InstalledFonts installed = SystemFonts();
    // These entries keep a null info, so their tables are not read here but when Info() is first
    // called.
    for (SystemFace& listed : installed.faces) {
        FaceEntry face;
        face.source = std::move(listed.source);
        face.index = listed.index;
        face.style = std::move(listed.style);
        face.weight = listed.weight;
        face.italic = listed.italic;
        table.FamilyNamed(listed.family).faces.push_back(std::move(face));
    }
    for (const FontSource& font : installed.files)
        AddFaces(table, font, "");
    // The same order on every run, whatever order the system lists in.
    for (Family& f : table.families)
        std::sort(f.faces.begin(), f.faces.end(), [](const FaceEntry& a, const FaceEntry& b) {
            return std::tie(a.weight, a.italic, a.source.path, a.index) <
                   std::tie(b.weight, b.italic, b.source.path, b.index);
        });
    return table;
}

FontTable& TheFontTable()
{
    static FontTable table = SystemTable();
    return table;
}

// The list is sorted byte by byte, not by folded case, so a binary search would not do here.
const Family* FindFamily(const std::string& name)
{
    for (const Family& f : TheFontTable().families)
        if (strcasecmp(f.name.c_str(), name.c_str()) == 0)
            return &f;
    return nullptr;
}

// The first family of these names that the table has.
const Family* FirstFound(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (const Family* family = FindFamily(name))
            return family;
    return nullptr;
}

} // namespace

// A failed read is not remembered: info stays null and the next call tries again.
const FaceInfo* FaceEntry::Info() const
{
    if (!info)
        info = FaceInfo::Read(source, index);
    return info.get();
}

const std::vector<Family>& Families() { return TheFontTable().families; }

const FaceEntry* ClosestFace(const Family& family, int weight, bool italic)
{
    const FaceEntry* best = nullptr;
    int bestScore = 0;
    for (const FaceEntry& face : family.faces) {
        // Slant outweighs the usual range of weights: for 700 italic, a 400 italic scores 300 and
        // a 700 upright 10000. A tie keeps the earlier face, so for 400, a 300 listed before a 500
        // wins.
        const int score = std::abs(face.weight - weight) + (face.italic != italic ? 10000 : 0);
        if (!best || score < bestScore) {
            best = &face;
            bestScore = score;
        }
    }
    return best;
}

std::shared_ptr<const FaceInfo> MapFont(const LOGFONT& lf)
{
    // A name that fills all LF_FACESIZE characters has no null at its end, so the length is
    // bounded.
    const std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    const bool italic = lf.lfItalic != 0;
    const Family* family = name.empty() ? nullptr : FindFamily(name);
    if (!family && !name.empty())
        family = FirstFound(SubstitutesFor(name));
    if (!family)
        family = FirstFound(SubstitutesFor("sans-serif"));
    // Another script's font in its place would draw the wrong letters: the
    // program is told to end, and the screen shows nothing more. Until it
    // has ended, a face it holds keeps its sprites whole.
    if (!family) {
        platform::ReportFailure("no font on this system draws the face \"" + name +
                                "\", nor a sans-serif in its place (fontconfig finds none)");
        if (Families().empty())
            return nullptr;
        family = &Families().front();
    }
    const FaceEntry* face = ClosestFace(*family, weight, italic);
    // Info() has to run before info is returned, since it fills that field for a face not yet
    // read.
    if (!face || !face->Info())
        return nullptr;
    return face->info;
}

int AddFontFile(const std::string& path, const std::string& addedBy)
{
    return AddFaces(TheFontTable(), FontSource{path, {}, nullptr}, addedBy);
}

bool RemoveFontsAddedBy(const std::string& addedBy)
{
    bool removed = false;
    std::vector<Family>& families = TheFontTable().families;
    for (Family& f : families) {
        const auto n = f.faces.size();
        std::erase_if(f.faces, [&](const FaceEntry& e) { return e.addedBy == addedBy; });
        removed = removed || f.faces.size() != n;
    }
    // A family left empty would still be found by name, and MapFont would then return null instead
    // of going on to a substitute.
    std::erase_if(families, [](const Family& f) { return f.faces.empty(); });
    return removed;
}

} // namespace platform::gdi
