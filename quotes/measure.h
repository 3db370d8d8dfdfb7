// The width of each line of a file that passed the check, in the face the
// saver will draw it in: a line wider than the desktop is a warning.
#pragma once

#include "platform/font_probe.h"
#include "quotes/check.h"

namespace quotes {

void WarnOfWideLines(QuotationCheck& check, const platform::FontProbe& fonts);

} // namespace quotes
