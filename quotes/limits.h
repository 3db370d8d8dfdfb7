// The quotation file's limits as constants: the table itself is
// quotes/limits.def, which the authoring tools read too.
#pragma once

#include <cstddef>

namespace quotes {

#define QUOTES_LIMIT(name, value) inline constexpr size_t name = value;
#include "quotes/limits.def"
#undef QUOTES_LIMIT

} // namespace quotes
