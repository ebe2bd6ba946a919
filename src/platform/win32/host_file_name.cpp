// Win32 backend of the names handed to the system: every name, drive form included, is the system's own.
#include "platform/host_file_name.h"

namespace brodix1d::platform {

const char *host_file_name(const char *name, char (&)[host_name_max]) noexcept { return name; }

}  // namespace brodix1d::platform
