// A page gets no signals: the browser ends it by closing the page, and the
// user by input.
#include "platform/host/signals.h"

namespace platform::host {

CaughtSignals::CaughtSignals(int) {}
CaughtSignals::~CaughtSignals() = default;
bool CaughtSignals::Take() { return false; }
bool CaughtSignals::Pending() { return false; }
const char* CaughtSignals::Fatal() { return nullptr; }
int CaughtSignals::WakeFd() { return -1; }

} // namespace platform::host
