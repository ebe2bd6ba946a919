// The exported entry point `lib` and its command table.
#include <cstring>

#include "brodix1d.h"
#include "cipher/des_command.h"
#include "crc/file_crc.h"
#include "diag/diag.h"
#include "fsutil/tempname.h"
#include "host/module_state.h"
#include "platform/module.h"

namespace brodix1d::host {
namespace {

std::int32_t handshake(const lib_request *req) noexcept {
    lib_module_handle presented;
    std::memcpy(&presented, req->arg, sizeof presented);
    if (presented != g_module.instance) return -1;
    g_module.open = 1;
    return 0;
}

std::int32_t module_path(const lib_request *req) noexcept {
    const std::uint32_t n =
        platform::module_file_name(g_module.instance, static_cast<char *>(req->arg), BRODIX1D_LIB_PATH_MAX);
    return n != 0 ? 0 : -1;
}

std::int32_t group_module(lib_request *req) noexcept {
    switch (req->command) {
        case BRODIX1D_LIB_CMD_HANDSHAKE:
            return handshake(req);
        case BRODIX1D_LIB_CMD_MODULE_PATH:
            return module_path(req);
        case BRODIX1D_LIB_CMD_INFO:
            req->arg = &diag::module_info();
            return 0;
        case BRODIX1D_LIB_CMD_CIPHER:
            return des_command(static_cast<const des_args *>(req->arg)) < 0 ? -1 : 0;
        default:
            return -1;
    }
}

std::int32_t group_service(const lib_request *req) noexcept {
    switch (req->command) {
        case BRODIX1D_LIB_CMD_FILE_CRC: {
            file_crc_args a;
            std::memcpy(&a, req->arg, sizeof a);
            return file_crc(a.path, a.mode, a.result);
        }
        case BRODIX1D_LIB_CMD_TEMPNAME: {
            tempname_args a;
            std::memcpy(&a, req->arg, sizeof a);
            return static_cast<std::int8_t>(tempname(a.dir, a.out, a.full));
        }
        case BRODIX1D_LIB_CMD_TEMPNAME_ENV: {
            tempname_env_args a;
            std::memcpy(&a, req->arg, sizeof a);
            return static_cast<std::int8_t>(tempname_env(a.out, a.full));
        }
        default:
            return -1;
    }
}

std::int32_t dispatch(lib_request *req) noexcept {
    // Before the handshake every command but the handshake itself is refused, without touching arg.
    const bool is_handshake = req->group == BRODIX1D_LIB_GROUP_MODULE && req->command == BRODIX1D_LIB_CMD_HANDSHAKE;
    if (g_module.open != 1 && !is_handshake) return -1;
    switch (req->group) {
        case BRODIX1D_LIB_GROUP_MODULE:
            return group_module(req);
        case BRODIX1D_LIB_GROUP_SERVICE:
            return group_service(req);
        default:
            return -1;
    }
}

}  // namespace
}  // namespace brodix1d::host

// On 32-bit x86 a host's compiler may keep its stack aligned to 4 bytes only, while the module's vector code keeps
// 16-byte values on the stack: the entry aligns the stack itself.
#if defined(__i386__) && defined(__GNUC__)
#define BRODIX1D_ALIGN_ENTRY __attribute__((force_align_arg_pointer))
#else
#define BRODIX1D_ALIGN_ENTRY
#endif

extern "C" BRODIX1D_EXPORT BRODIX1D_ALIGN_ENTRY int32_t BRODIX1D_CALL lib(lib_request *request) {
    return brodix1d::host::dispatch(request);
}
