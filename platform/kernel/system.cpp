/*
 * Keeps the one host pointer that platform calls go through; it is borrowed, not deleted here.
 */
#include "platform/system.h"

namespace platform {
namespace {

System* g_system = nullptr;

} // namespace

void InstallSystem(System* system) { g_system = system; }
System* ActiveSystem() { return g_system; }

void ReportFailure(const std::string& reason)
{
    if (g_system)
        g_system->Failed(reason);
}

} // namespace platform
