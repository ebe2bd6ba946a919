#include "cipher/des_command.h"

namespace brodix1d {

// Not built yet: the command answers -1 like a command outside the table.
std::int32_t des_command(const des_args *) noexcept { return -1; }

}  // namespace brodix1d
