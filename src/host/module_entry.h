// Module state kept for the handshake, and the DLL entry point that the platform calls at load and unload.
#pragma once

#include <cstdint>

#include "platform/module.h"

namespace brodix1d::host {

inline constexpr int reason_process_detach = 0;
inline constexpr int reason_process_attach = 1;
inline constexpr int reason_thread_attach = 2;
inline constexpr int reason_thread_detach = 3;

// The entry point: process attach switches error recording on in the current context, stores the instance
// handle and leaves the module closed.  Always returns 1.
int dll_entry(platform::module_handle instance, int reason, void *reserved = nullptr) noexcept;

platform::module_handle lib_instance() noexcept;
std::int32_t lib_open() noexcept;

}  // namespace brodix1d::host
