// A file that talks to Windows and reaches the platform's header through
// another: the include check must refuse it, as the two declare the same
// names.
#include "platform/gdi/door.h"
#include <windows.h>
