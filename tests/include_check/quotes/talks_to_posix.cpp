// The quotation file's room talking to the system itself, not through the
// platform, for the include check's own test.
#include <unistd.h>
