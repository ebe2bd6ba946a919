// The loaded module as the operating system sees it: its instance handle and its file name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d::platform {

// The module's instance handle: on Windows the HMODULE passed to the DLL entry point, on POSIX the value that
// dlopen returns to a host for this module.
using module_handle = void *;

// Writes the file name of the module `handle` into buf (size bytes, NUL-terminated, cut short when it does not
// fit) and returns the length written; 0 on failure.
std::uint32_t module_file_name(module_handle handle, char *buf, std::uint32_t size) noexcept;

}  // namespace brodix1d::platform
