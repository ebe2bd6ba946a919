// The loaded module as the operating system sees it: its instance handle and its file name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::platform {

// The module's instance handle: on Windows the HMODULE passed to the DLL entry point, on POSIX the value that
// dlopen returns to a host for this module.
using module_handle = void *;

// Writes the file name of the module `handle` into buf (size bytes, NUL-terminated) and returns its length; 0
// when there is none or when it does not fit whole (a name cut short is never handed out; buf may then hold
// anything).
std::uint32_t module_file_name(module_handle handle, char *buf, std::uint32_t size) noexcept;

// The reasons for which the system calls a module's entry point.
inline constexpr int reason_process_detach = 0;
inline constexpr int reason_process_attach = 1;
inline constexpr int reason_thread_attach = 2;
inline constexpr int reason_thread_detach = 3;

// The module's own process attach and detach.  Only this layer speaks the system's form of the entry point (the
// loader's constructor and destructor on POSIX, DllMain on Windows); it calls this hook at once with the instance
// handle and the reason.  The hook is defined by the layer that keeps the module's state (host/), and returns 1.
int module_entry(module_handle instance, int reason, void *reserved) noexcept;

}  // namespace brodix1d::platform
