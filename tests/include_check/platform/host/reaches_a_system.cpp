// The host's own code may reach the back ends of its own table, not a system's.
#include "platform/host/sdl/sdl.h"
#include "platform/host/win32/backend.h"
