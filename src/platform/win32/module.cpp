// Win32 backend of the module seam: the DLL entry point, and the module's file name read in wide characters
// (GetModuleFileNameW) and made narrow in the system code page without best fit.  The narrow call would hand out
// a look-alike (L for Ł) or '?' for a character outside the code page: the name of another file.
#include "platform/module.h"

#include <windows.h>

#include "platform/system_text.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return brodix1d::platform::module_entry(instance, static_cast<int>(reason), reserved) ? TRUE : FALSE;
}

namespace brodix1d::platform {

std::uint32_t module_file_name(module_handle handle, char *buf, std::uint32_t size) noexcept {
    if (buf == nullptr || size == 0) return 0;
    // Every character takes at least one byte in the code page, so a name of `size` characters or more cannot
    // fit.  A name that does not fit comes back cut short with the length of the buffer (and, on older systems
    // and wine, without its NUL): that is a failure, not a name.
    wchar_t wide[MAX_PATH + 1];
    const DWORD cap = size < MAX_PATH + 1 ? size : MAX_PATH + 1;
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(handle), wide, cap);
    if (n == 0 || n >= cap) return 0;
    const int len = narrow_exact(GetACP(), wide, n, buf, size);
    if (len <= 0) {
        buf[0] = '\0';
        return 0;
    }
    return static_cast<std::uint32_t>(len);
}

}  // namespace brodix1d::platform
