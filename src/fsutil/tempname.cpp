#include "fsutil/tempname.h"

namespace brodix1d {

// Not built yet: the commands answer -1 like commands outside the table.
std::int32_t tempname(const char *, char *, std::int8_t) noexcept { return -1; }
std::int32_t tempname_env(char *, std::int8_t) noexcept { return -1; }

}  // namespace brodix1d
