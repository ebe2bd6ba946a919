// The module's own file name through (0, 2).
#pragma once

#include <string>

#include "session/session.h"

namespace brodix {

// Throws failure when the module refuses.
std::string module_file(session &s);

}  // namespace brodix
