// Temporary names through (4, 127) and (4, 128).
#pragma once

#include <optional>
#include <string>

#include "session.h"

namespace brodix {

// A name that does not exist yet in `dir` (4, 127), or, without dir, in the TMP/TEMP folder (4, 128); bare or
// as the full path in the module's form.  Throws failure, with the recorded errors, when the module refuses.
std::string temp_name(session &s, const std::optional<std::string> &dir, bool full);

}  // namespace brodix
