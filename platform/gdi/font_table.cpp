#include "platform/gdi/font_table.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>

namespace platform::gdi {
namespace {

struct FontTable {
    std::vector<Family> families;
    FcConfig* config = nullptr; // kept for the font mapper's substitutions

    Family& FamilyNamed(const std::string& name)
    {
        auto it = std::lower_bound(families.begin(), families.end(), name,
                                   [](const Family& f, const std::string& n) { return f.name < n; });
        if (it == families.end() || it->name != name)
            it = families.insert(it, Family{name, {}});
        return *it;
    }
};

// fontconfig's TrueType fonts, each under its first family name.
FontTable SystemFonts()
{
    FontTable table;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return table;
    table.config = config;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *family = nullptr, *file = nullptr, *style = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        FaceEntry face;
        face.path = reinterpret_cast<const char*>(file);
        face.index = index;
        face.style = style ? reinterpret_cast<const char*>(style) : "";
        face.weight = FcWeightToOpenType(weight);
        face.italic = slant != FC_SLANT_ROMAN;
        table.FamilyNamed(reinterpret_cast<const char*>(family)).faces.push_back(std::move(face));
    }
    // The same order on every run, whatever order fontconfig lists in.
    for (Family& f : table.families)
        std::sort(f.faces.begin(), f.faces.end(), [](const FaceEntry& a, const FaceEntry& b) {
            return std::tie(a.weight, a.italic, a.path, a.index) < std::tie(b.weight, b.italic, b.path, b.index);
        });
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return table;
}

FontTable& TheFontTable()
{
    static FontTable table = SystemFonts();
    return table;
}

const Family* FindFamily(const std::string& name)
{
    for (const Family& f : TheFontTable().families)
        if (strcasecmp(f.name.c_str(), name.c_str()) == 0)
            return &f;
    return nullptr;
}

// The family fontconfig would use for a name: its aliases give the
// metric-compatible substitutes, and the default sans-serif for the rest.
std::string Substitute(const std::string& name)
{
    // fontconfig's answer for a name does not change while the program runs.
    static std::map<std::string, std::string> known;
    std::string key = name;
    for (char& ch : key)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (auto it = known.find(key); it != known.end())
        return it->second;
    std::string& result = known[key];
    FcConfig* config = TheFontTable().config;
    if (!config)
        return result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res;
    if (FcPattern* match = FcFontMatch(config, pattern, &res)) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            result = reinterpret_cast<const char*>(family);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

} // namespace

const FaceInfo* FaceEntry::Info() const
{
    if (!info)
        info = FaceInfo::Read(path, index);
    return info.get();
}

const std::vector<Family>& Families() { return TheFontTable().families; }

const FaceEntry* ClosestFace(const Family& family, int weight, bool italic)
{
    const FaceEntry* best = nullptr;
    int bestScore = 0;
    for (const FaceEntry& face : family.faces) {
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
    const std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    const bool italic = lf.lfItalic != 0;
    const Family* family = name.empty() ? nullptr : FindFamily(name);
    if (!family && !name.empty())
        family = FindFamily(Substitute(name));
    if (!family)
        family = FindFamily(Substitute("sans-serif"));
    if (!family && !Families().empty())
        family = &Families().front();
    if (!family)
        return nullptr;
    const FaceEntry* face = ClosestFace(*family, weight, italic);
    if (!face || !face->Info())
        return nullptr;
    return face->info;
}

int AddFontFile(const std::string& path, const std::string& addedBy)
{
    int added = 0;
    for (int index = 0;; ++index) {
        std::shared_ptr<const FaceInfo> info = FaceInfo::Read(path, index);
        if (!info)
            break;
        FaceEntry face;
        face.path = path;
        face.index = index;
        face.style = info->style;
        face.weight = info->weight;
        face.italic = info->italic;
        face.addedBy = addedBy;
        face.info = info;
        TheFontTable().FamilyNamed(info->family).faces.push_back(std::move(face));
        ++added;
    }
    return added;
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
    std::erase_if(families, [](const Family& f) { return f.faces.empty(); });
    return removed;
}

} // namespace platform::gdi
