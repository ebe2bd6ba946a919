// The temporary-name commands (4, 127) and (4, 128).
#pragma once

#include <cstdint>

namespace brodix1d {

// A name that does not exist in `dir` into out (260 bytes): the full path when full is 1, else the bare name.
std::int32_t tempname(const char *dir, char *out, std::int8_t full) noexcept;

// The same in the directory of TMP, else TEMP, else the current directory.
std::int32_t tempname_env(char *out, std::int8_t full) noexcept;

}  // namespace brodix1d
