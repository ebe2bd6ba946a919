// Win32 backend of the environment lookup: GetEnvironmentVariableW, which ignores letter case, with the value
// made narrow in the system code page without best fit.  The narrow call would hand out a look-alike (L for Ł)
// or '?' for a character outside the code page, a value that names another folder.  An empty value and a missing
// variable both give 0 there; the last error tells them apart.
#include "platform/environment.h"

#include <windows.h>

#include <climits>
#include <cstring>

#include "platform/heap.h"
#include "platform/system_text.h"

namespace brodix1d::platform {

std::int32_t environment_value(const char *name, char *out, std::size_t size) noexcept {
    if (name == nullptr || name[0] == '\0') return -1;
    // Variable names are ASCII here; one that is not is never set.
    wchar_t wide_name[64];
    const std::size_t name_len = std::strlen(name);
    if (name_len >= sizeof wide_name / sizeof wide_name[0]) return -1;
    for (std::size_t i = 0; i <= name_len; ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x80) return -1;
        wide_name[i] = static_cast<wchar_t>(name[i]);
    }
    // The value is read whole only when its narrow form may fit `size` bytes: every character takes at least one
    // byte there.  Values of up to 1023 characters are read on the stack, longer ones (for a larger `out`) into a
    // block of the heap.
    wchar_t small[1024];
    wchar_t *value = small;
    DWORD cap = sizeof small / sizeof small[0];
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(wide_name, value, cap);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return -1;
        if (out != nullptr && size > 0) out[0] = '\0';
        return 0;
    }
    const std::int32_t unusable = size > INT32_MAX ? INT32_MAX : size == 0 ? 1 : static_cast<std::int32_t>(size);
    if (n >= cap) {
        // Too small a buffer gives the size needed, NUL included, and copies nothing.
        const DWORD length = n - 1;
        if (length >= size) return length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(length);
        cap = n;
        value = static_cast<wchar_t *>(heap_alloc(static_cast<std::size_t>(cap) * sizeof(wchar_t)));
        if (value == nullptr) return unusable;
        n = GetEnvironmentVariableW(wide_name, value, cap);
        if (n == 0 || n >= cap) {
            heap_free(value);
            return unusable;
        }
    }
    char probe[1];
    int len = out == nullptr || size == 0 ? narrow_exact(GetACP(), value, n, probe, sizeof probe)
                                          : narrow_exact(GetACP(), value, n, out, size);
    // It does not fit: the length it takes, at least `size`.
    if (len == -2) {
        len = WideCharToMultiByte(GetACP(), 0, value, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        if (len <= 0 || static_cast<std::size_t>(len) < size) len = -1;
    }
    if (value != small) heap_free(value);
    // A character without a form of its own in the code page: the value cannot be handed out, as one too long.
    return len >= 0 ? len : unusable;
}

}  // namespace brodix1d::platform
