// The system's random source, for values that another user of the machine must not be able to predict.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

// Fills out with size bytes from the system's cryptographic random source.  False when the source fails; out
// then holds nothing to rely on.
bool random_bytes(void *out, std::size_t size) noexcept;

}  // namespace brodix1d::platform
