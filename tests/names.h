// Test case names made from their descriptions, stable from build to build.
#pragma once

#include <cctype>
#include <string>

// "colour to mono, other pixel" becomes "colour_to_mono_other_pixel".
inline std::string CaseName(const std::string& description)
{
    std::string name;
    for (const char ch : description) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// The name generator for suites whose cases carry a `name`.
struct NameOfCase {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(info.param.name);
    }
};
