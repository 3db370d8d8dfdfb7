#include "platform/host/win32/backend.h"
