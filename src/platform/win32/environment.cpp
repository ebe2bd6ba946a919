// Win32 backend of the environment lookup: GetEnvironmentVariableA, which ignores letter case.  An empty value
// and a missing variable both give 0 there; the last error tells them apart.
#include "platform/environment.h"

#include <windows.h>

#include <climits>

namespace brodix1d::platform {

std::int32_t environment_value(const char *name, char *out, std::size_t size) noexcept {
    if (name == nullptr || name[0] == '\0') return -1;
    char dummy[1];
    if (out == nullptr || size == 0) {
        out = dummy;
        size = 1;
    }
    const DWORD cap = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableA(name, out, cap);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return -1;
        if (out != dummy) out[0] = '\0';
        return 0;
    }
    // Too small a buffer gives the size needed, NUL included, and copies nothing.
    const DWORD len = n >= cap ? n - 1 : n;
    return len > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(len);
}

}  // namespace brodix1d::platform
