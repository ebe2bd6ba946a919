// Win32 backend of the module seam: the DLL entry point and GetModuleFileNameA.
#include "platform/module.h"

#include <windows.h>

// The one include from the layer above: the system calls the module's entry point (the loader's constructor
// here, DllMain on Windows), and only this layer may speak the system's form of it, so the entry is defined here
// and hands over to the module's own process attach and detach at once.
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
