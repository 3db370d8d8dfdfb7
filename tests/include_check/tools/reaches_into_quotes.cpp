// A tool that reaches past the quotation file's door, for the include check's
// own test.
#include "quotes/check.h"
