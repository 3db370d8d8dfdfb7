// The resources built into the program's file, as a host hands them to
// KERNEL before the program starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Where the program's show stands: the place in its quotation file of the
// next record, and its random generator's state.
struct ShowPlace {
    uint32_t offset = 0;
    uint32_t random = 0;
    bool operator==(const ShowPlace&) const = default;
};

} // namespace platform

// The program's resource table and its user text, which the program itself
// defines: with WinMain, all that a host needs to load and start it.
std::span<const platform::Resource> ProgramResources();
platform::UserText ProgramUserText();
// Where the program's show stands now; nothing while it has no quotation file
// open. Defined by the program, which keeps its show in its own shape.
std::optional<platform::ShowPlace> ProgramShowPlace();
// Puts the program's show at `place`, before its first quotation; false when
// it has no quotation file open or cannot go there.
bool ProgramResumeShow(const platform::ShowPlace& place);
