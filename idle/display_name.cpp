/*
 * Brings the spellings of a display down to one string, for X by text alone and for Wayland
 * through the file system.
 */
#include "idle/display_name.h"

#include <filesystem>
#include <system_error>

namespace idle {

std::string X11DisplayName(const std::string& display)
{
    // The last colon counts, so a host may contain colons. "unix:0.1" splits into "unix" and
    // "0.1", and becomes ":0".
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return display;
    std::string host = display.substr(0, colon);
    if (host == "unix")
        host.clear();
    std::string number = display.substr(colon + 1);
    if (const size_t dot = number.find('.'); dot != std::string::npos)
        number.resize(dot);
    return host + ":" + number;
}

std::string WaylandDisplayName(const std::string& display, const std::string& runtimeDir)
{
    const std::filesystem::path path =
        display.starts_with('/') ? std::filesystem::path(display) : std::filesystem::path(runtimeDir) / display;
    // With an error code, weakly_canonical does not throw; on failure the path is tidied as text
    // only.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return (error ? path.lexically_normal() : canonical).string();
}

} // namespace idle
