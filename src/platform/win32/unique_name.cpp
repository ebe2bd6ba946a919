// Win32 backend of the unique-name operation: GetCurrentProcessId and GetFileAttributesA.
#include "platform/unique_name.h"

#include <windows.h>

namespace brodix1d::platform {

std::uint32_t process_number() noexcept { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

bool name_exists(const char *name) noexcept {
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD e = GetLastError();
    return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND;
}

}  // namespace brodix1d::platform
