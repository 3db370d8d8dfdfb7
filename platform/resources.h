// The resources built into the program's file, as a host hands them to
// KERNEL before the program starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct Resource {
    uint16_t type;
    uint16_t id;
    const unsigned char* data;
    size_t size;
};

void InstallResources(std::span<const Resource> resources);

} // namespace platform

namespace platform {

// Which of the program's resources hold the text a user may give in a file
// of their own, and the font it is drawn in.
struct UserText {
    uint16_t textType;
    uint16_t fontType;
};

} // namespace platform

// The program's resource table and its user text, which the program itself
// defines: with WinMain, all that a host needs to load and start it.
std::span<const platform::Resource> ProgramResources();
platform::UserText ProgramUserText();
