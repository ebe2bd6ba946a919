// Module state kept for the handshake, and the module's entry, which the platform's hook (platform/module.h)
// hands over to at load and unload.
#pragma once

#include <cstdint>

#include "platform/module.h"

namespace brodix1d::host {

using platform::reason_process_attach;
using platform::reason_process_detach;
using platform::reason_thread_attach;
using platform::reason_thread_detach;

// The entry point: process attach switches error recording on in the current context, stores the instance
// handle and leaves the module closed.  Always returns 1.
int dll_entry(platform::module_handle instance, int reason, void *reserved = nullptr) noexcept;

platform::module_handle lib_instance() noexcept;
std::int32_t lib_open() noexcept;

}  // namespace brodix1d::host
