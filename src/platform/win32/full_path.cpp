// Win32 backend of full paths: GetFullPathNameA.
#include "platform/full_path.h"

#include <windows.h>

namespace brodix1d::platform {

bool full_path(const char *path, char *out, std::size_t size) noexcept {
    if (path == nullptr || path[0] == '\0' || out == nullptr || size == 0 || size > MAXDWORD) return false;
    const DWORD n = GetFullPathNameA(path, static_cast<DWORD>(size), out, nullptr);
    // A result that does not fit comes back as the size it needs, NUL included.
    return n != 0 && n < size;
}

bool is_absolute_path(const char *path) noexcept {
    if (path == nullptr) return false;
    const auto sep = [](char c) { return c == '\\' || c == '/'; };
    if (sep(path[0]) && sep(path[1])) return true;
    const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return letter && path[1] == ':' && sep(path[2]);
}

}  // namespace brodix1d::platform
