// Win32 backend of the working directory: GetCurrentDirectoryA and SetCurrentDirectoryA, with the new directory
// remembered for its drive under "=X:" in the process environment, where GetFullPathNameA looks it up.
#include "platform/working_dir.h"

#include <windows.h>

#include <cstring>

#include "platform/system_text.h"

namespace brodix1d::platform {

bool current_dir(char *out, std::size_t size) noexcept {
    if (out == nullptr || size == 0 || size > MAXDWORD) return false;
    const DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(size), out);
    return n != 0 && n < size;
}

bool change_dir(const char *path) noexcept {
    if (path == nullptr || path[0] == '\0' || !SetCurrentDirectoryA(path)) return false;
    char now[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof now, now);
    if (n != 0 && n < sizeof now && now[1] == ':') {
        char name[4] = {'=', now[0], ':', '\0'};
        if (name[1] >= 'a' && name[1] <= 'z') name[1] = static_cast<char>(name[1] - 'a' + 'A');
        SetEnvironmentVariableA(name, now);
    }
    return true;
}

// SetCurrentDirectoryA takes an existing directory whose full name (with the separator it adds) fits MAX_PATH,
// and GetCurrentDirectoryA then reports that full name without a trailing backslash (but the root's).
bool probe_dir(const char *path, char *entered, std::size_t size) noexcept {
    if (entered != nullptr && size > 0) entered[0] = '\0';
    if (path == nullptr || path[0] == '\0') return false;
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full - 1) return false;
    const DWORD attr = GetFileAttributesA(full);
    if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    std::size_t len = n;
    // The separator after the name, not the second byte of a double-byte character that ends it.
    if (len > 3 && ends_in_system_separator(full)) full[--len] = '\0';
    if (entered != nullptr && len < size) std::memcpy(entered, full, len + 1);
    return true;
}

}  // namespace brodix1d::platform
