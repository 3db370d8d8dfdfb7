#include "platform/win31.h"

// Windows 3.1 needed a thunk to load a callback's data segment; a flat address
// space does not, so an instance is the procedure itself.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }

void FreeProcInstance(FARPROC) {}
