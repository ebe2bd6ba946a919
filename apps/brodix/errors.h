// The two ways a command ends early: a usage error (bad arguments, exit status 2) and a failure of the work
// itself (exit status 1).  main() prints either as one line on standard error.
#pragma once

#include <stdexcept>
#include <string>

namespace brodix {

inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

struct usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace brodix
