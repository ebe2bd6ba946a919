// The cipher command (0, 0x8000): DES over the host's buffer in place.
#pragma once

#include <cstdint>

#include "brodix1d.h"

namespace brodix1d {

// Runs the engine on the host's des_args; the host's key and IV are never written.  Returns the engine's result.
std::int32_t des_command(const des_args *args) noexcept;

}  // namespace brodix1d
