// The runtime's FILE behind the opaque stream of the platform layer.
#pragma once

#include <stdio.h>

#include "platform/file_stream.h"

namespace brodix1d::platform {

inline FILE *native(file_stream *s) noexcept { return reinterpret_cast<FILE *>(s); }

}  // namespace brodix1d::platform
