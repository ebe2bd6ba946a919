// Win32 backend of the unique-name operation: GetFileAttributesA.
#include "platform/unique_name.h"

#include <windows.h>

#include <cstring>

#include "platform/system_text.h"

namespace brodix1d::platform {

name_state look_up_name(const char *name, const char *dir) noexcept {
    char path[MAX_PATH];
    if (dir != nullptr) {
        const std::size_t d = std::strlen(dir);
        const std::size_t n = std::strlen(name);
        // A folder that ends in a double-byte character whose second byte is that of a backslash still needs one.
        const bool sep = d > 0 && !ends_in_system_separator(dir) && dir[d - 1] != ':';
        if (d + (sep ? 1 : 0) + n >= sizeof path) return name_state::unknown;
        std::memcpy(path, dir, d);
        if (sep) path[d] = '\\';
        std::memcpy(path + d + (sep ? 1 : 0), name, n + 1);
        name = path;
    }
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return name_state::taken;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
            return name_state::free;
        // A file that is being deleted, or that the system holds open: the name is in use.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return name_state::taken;
        default:  // ERROR_PATH_NOT_FOUND included: the directory itself is gone
            return name_state::unknown;
    }
}

}  // namespace brodix1d::platform
