// Win32 backend of the module seam: the DLL entry point and GetModuleFileNameA.
#include "platform/module.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return brodix1d::platform::module_entry(instance, static_cast<int>(reason), reserved) ? TRUE : FALSE;
}

namespace brodix1d::platform {

std::uint32_t module_file_name(module_handle handle, char *buf, std::uint32_t size) noexcept {
    if (buf == nullptr || size == 0) return 0;
    // A name that does not fit comes back cut short with the length `size` (and, on older systems and wine,
    // without its NUL): that is a failure, not a name.
    const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(handle), buf, size);
    if (n == 0 || n >= size) return 0;
    return static_cast<std::uint32_t>(n);
}

}  // namespace brodix1d::platform
