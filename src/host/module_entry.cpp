/*
 * Records the module's instance on process attach and closes the handshake state, so each load
 * starts shut until the handshake command presents that same handle and opens it.
 */
#include "host/module_entry.h"

#include "diag/diag.h"
#include "host/module_state.h"

namespace brodix1d::host {

module_state g_module{};

int dll_entry(platform::module_handle instance, int reason, void *) noexcept {
    if (reason == reason_process_attach) {
        diag_context *c = diag::current_context();
        for (std::uint8_t &b : c->unused_232) b = 0;
        c->err_enable = 1;
        g_module.instance = instance;
        g_module.open = 0;
    }
    // Other reasons fall through unchanged: a thread attach or detach leaves an open module open.
    return 1;
}

platform::module_handle lib_instance() noexcept { return g_module.instance; }

std::int32_t lib_open() noexcept { return g_module.open; }

}  // namespace brodix1d::host

namespace brodix1d::platform {

int module_entry(module_handle instance, int reason, void *reserved) noexcept {
    return host::dll_entry(instance, reason, reserved);
}

}  // namespace brodix1d::platform
