// The display cost model: what each write to the screen costs in display
// time. The headless clock advances by it; the live host paces real time by it.
#pragma once

#include "platform/win31.h"

#include <cstdint>

namespace platform::host {

class CostModel {
public:
    // A fixed part for every write and a part for every pixel. At speed 1 on
    // a 640 x 480 desktop a whole scroll-off (480 writes of the whole screen)
    // takes 2 s, and a quotation of 100 characters (about 1100 writes of a
    // character each) assembles in about 4.5 s.
    static constexpr double kPerWriteUs = 4000.0;
    static constexpr double kPerPixelUs = 0.0005425;

    explicit CostModel(double speed) : speed_(speed) {}
    int64_t CostUs(const RECT& written) const
    {
        if (speed_ <= 0)
            return 0;
        const double pixels = double(written.right - written.left) * double(written.bottom - written.top);
        return int64_t((kPerWriteUs + pixels * kPerPixelUs) / speed_ + 0.5);
    }

private:
    double speed_;
};

} // namespace platform::host
