// Win32 backend of the unique-name operation: GetCurrentProcessId and GetFileAttributesA.
#include "platform/unique_name.h"

#include <windows.h>

#include <cstring>

#include "platform/system_text.h"

namespace brodix1d::platform {

std::uint32_t process_number() noexcept { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

bool name_exists(const char *name, const char *dir) noexcept {
    char path[MAX_PATH];
    if (dir != nullptr) {
        const std::size_t d = std::strlen(dir);
        const std::size_t n = std::strlen(name);
        // A folder that ends in a double-byte character whose second byte is that of a backslash still needs one.
        const bool sep = d > 0 && !ends_in_system_separator(dir) && dir[d - 1] != ':';
        if (d + (sep ? 1 : 0) + n >= sizeof path) return true;
        std::memcpy(path, dir, d);
        if (sep) path[d] = '\\';
        std::memcpy(path + d + (sep ? 1 : 0), name, n + 1);
        name = path;
    }
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD e = GetLastError();
    return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND;
}

}  // namespace brodix1d::platform
