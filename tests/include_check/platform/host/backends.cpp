#include "platform/host/sdl/sdl.h"
