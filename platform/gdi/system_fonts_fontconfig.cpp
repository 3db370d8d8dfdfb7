// The system's fonts on Linux: fontconfig's TrueType faces, and its aliases
// for the names it lacks.
#include "platform/gdi/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <map>

namespace platform::gdi {
namespace {

// Loaded once, and kept for the font mapper's substitutions.
FcConfig* Config()
{
    static FcConfig* config = FcInitLoadConfigAndFonts();
    return config;
}

} // namespace

InstalledFonts SystemFonts()
{
    InstalledFonts fonts;
    FcConfig* config = Config();
    if (!config)
        return fonts;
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
        SystemFace face;
        face.source.path = reinterpret_cast<const char*>(file);
        face.index = index;
        face.family = reinterpret_cast<const char*>(family);
        face.style = style ? reinterpret_cast<const char*>(style) : "";
        face.weight = FcWeightToOpenType(weight);
        face.italic = slant != FC_SLANT_ROMAN;
        fonts.faces.push_back(std::move(face));
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return fonts;
}

// The family fontconfig would use for a name: its aliases give the
// metric-compatible substitutes, and the default sans-serif for the rest.
std::vector<std::string> SubstitutesFor(const std::string& name)
{
    // fontconfig's answer for a name does not change while the program runs.
    static std::map<std::string, std::string> known;
    std::string key = name;
    for (char& ch : key)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (auto it = known.find(key); it != known.end())
        return {it->second};
    std::string& result = known[key];
    FcConfig* config = Config();
    if (!config)
        return {result};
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
    return {result};
}

} // namespace platform::gdi
