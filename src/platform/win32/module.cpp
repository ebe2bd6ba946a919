// Win32 backend of the module seam: the DLL entry point and GetModuleFileNameA.
#include "platform/module.h"

#include <windows.h>

#include "host/module_entry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return brodix1d::host::dll_entry(instance, static_cast<int>(reason), reserved) ? TRUE : FALSE;
}

namespace brodix1d::platform {

std::uint32_t module_file_name(module_handle handle, char *buf, std::uint32_t size) noexcept {
    if (buf == nullptr || size == 0) return 0;
    const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(handle), buf, size);
    return static_cast<std::uint32_t>(n);
}

}  // namespace brodix1d::platform
