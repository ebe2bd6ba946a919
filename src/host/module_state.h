// The process-wide handshake state, zero at load.  Written by the entry point and by the handshake command.
#pragma once

#include <cstdint>

#include "platform/module.h"

namespace brodix1d::host {

struct module_state {
    platform::module_handle instance;  // lib_instance
    std::int32_t open;                 // lib_open: 0 closed, 1 open
};

extern module_state g_module;

}  // namespace brodix1d::host
