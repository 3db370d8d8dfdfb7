// What the host sees of the program on every back end: its instance handles, and the
// pictures it shows, each done when it waits for its timer after drawing
// (for the saver, a quotation). --cycles and --snapshot count these.
#pragma once

#include "platform/input.h"
#include "platform/win31.h"

#include <cstdint>
#include <optional>

namespace platform::host {

// A 16-bit instance handle for the program; another copy's is another.
inline HINSTANCE const kProgramInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x0100));
inline HINSTANCE const kOtherCopy = reinterpret_cast<HINSTANCE>(uintptr_t(0x0200));

class PictureCount {
public:
    // After `last` pictures (if given) a key is pressed for the user, so that
    // the program ends by its own path.
    explicit PictureCount(std::optional<long> last) : last_(last) {}

    void Drew() { drew_ = true; }
    // The program waits, for its timer when there is a deadline: true when
    // that ends a picture.
    bool Waits(bool forTimer)
    {
        if (!drew_ || !forTimer)
            return false;
        drew_ = false;
        ++count_;
        return true;
    }
    uint64_t Count() const { return count_; }
    // Presses the key once the last picture is done; true when it did.
    bool PressAfterLast()
    {
        if (!last_ || count_ < uint64_t(*last_) || pressed_)
            return false;
        pressed_ = true;
        input::Key(VK_SPACE, true, false);
        input::Key(VK_SPACE, false, false);
        return true;
    }

private:
    std::optional<long> last_;
    uint64_t count_ = 0;
    bool drew_ = false;
    bool pressed_ = false;
};

} // namespace platform::host
