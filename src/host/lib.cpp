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

// Refusals of a pointer that a command would read or write: -1, recorded under the command's own tag
// (A<group>:<command>) with a point of the command's own numbering.  Nothing is written.
std::int32_t refuse(std::int32_t group, std::int32_t command, std::int32_t point) noexcept {
    diag::record_error("A", group, command, point);
    return -1;
}

// Points of the group-0 commands and of lib itself (recorded as A0000:<command>).
constexpr std::int32_t point_no_request = 1;     // lib: no request record (A0000:0000)
constexpr std::int32_t point_no_arg = 1;         // (0, 1), (0, 2), (0, 0x8000): no argument
constexpr std::int32_t point_name_not_had = 2;   // (0, 2): the name cannot be had in 260 bytes
constexpr std::int32_t point_des_no_key = 2;     // (0, 0x8000)
constexpr std::int32_t point_des_no_buffer = 3;  // (0, 0x8000): whole blocks claimed
constexpr std::int32_t point_des_no_iv = 4;      // (0, 0x8000): CBC with whole blocks
// Points of group 4, after the services' own ones.
constexpr std::int32_t point_crc_no_arg = 3;     // A0004:0125
constexpr std::int32_t point_crc_no_result = 4;  // A0004:0125
constexpr std::int32_t point_temp_no_arg = 8;    // A0004:0127
constexpr std::int32_t point_temp_no_out = 9;    // A0004:0127
constexpr std::int32_t point_env_no_arg = 3;     // A0004:0128
constexpr std::int32_t point_env_no_out = 4;     // A0004:0128

std::int32_t handshake(const lib_request *req) noexcept {
    if (req->arg == nullptr) return refuse(0, BRODIX1D_LIB_CMD_HANDSHAKE, point_no_arg);
    lib_module_handle presented;
    std::memcpy(&presented, req->arg, sizeof presented);
    if (presented != g_module.instance) return -1;
    g_module.open = 1;
    return 0;
}

// The module's full name, or an empty text and -1: a name cut short to fit the buffer is never handed out.
std::int32_t module_path(const lib_request *req) noexcept {
    char *out = static_cast<char *>(req->arg);
    if (out == nullptr) return refuse(0, BRODIX1D_LIB_CMD_MODULE_PATH, point_no_arg);
    char name[BRODIX1D_LIB_PATH_MAX];
    const std::uint32_t n = platform::module_file_name(g_module.instance, name, sizeof name);
    if (n == 0) {
        out[0] = '\0';
        return refuse(0, BRODIX1D_LIB_CMD_MODULE_PATH, point_name_not_had);
    }
    std::memcpy(out, name, n + 1);
    return 0;
}

// The cipher reads the key always, the buffer only when it processes a whole block, and the IV only in CBC
// when it processes one (parity mode and CBC with another direction leave the buffer alone).  A null pointer
// that is not read is let through; the IV then reads as zeros.
std::int32_t cipher(const lib_request *req) noexcept {
    constexpr std::int32_t cmd = BRODIX1D_LIB_CMD_CIPHER;
    if (req->arg == nullptr) return refuse(0, cmd, point_no_arg);
    des_args a;
    std::memcpy(&a, req->arg, sizeof a);
    const bool cbc = a.mode == BRODIX1D_DES_MODE_CBC;
    const bool touches_buffer = a.length >= 8 && a.mode != BRODIX1D_DES_MODE_PARITY &&
                                (!cbc || a.direction == BRODIX1D_DES_ENCRYPT || a.direction == BRODIX1D_DES_DECRYPT);
    if (a.key == nullptr) return refuse(0, cmd, point_des_no_key);
    if (a.buffer == nullptr && touches_buffer) return refuse(0, cmd, point_des_no_buffer);
    if (a.iv == nullptr && cbc && touches_buffer) return refuse(0, cmd, point_des_no_iv);
    static constexpr std::uint8_t zero_iv[8] = {};
    if (a.iv == nullptr) a.iv = zero_iv;
    return des_command(&a) < 0 ? -1 : 0;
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
            return cipher(req);
        default:
            return -1;
    }
}

// A null path is the service's own affair (it cannot be opened, or names no folder); a null record or a null
// pointer that receives the result is refused here.
std::int32_t group_service(const lib_request *req) noexcept {
    constexpr std::int32_t g = BRODIX1D_LIB_GROUP_SERVICE;
    switch (req->command) {
        case BRODIX1D_LIB_CMD_FILE_CRC: {
            constexpr std::int32_t cmd = BRODIX1D_LIB_CMD_FILE_CRC;
            if (req->arg == nullptr) return refuse(g, cmd, point_crc_no_arg);
            file_crc_args a;
            std::memcpy(&a, req->arg, sizeof a);
            if (a.result == nullptr) return refuse(g, cmd, point_crc_no_result);
            return file_crc(a.path, a.mode, a.result);
        }
        case BRODIX1D_LIB_CMD_TEMPNAME: {
            constexpr std::int32_t cmd = BRODIX1D_LIB_CMD_TEMPNAME;
            if (req->arg == nullptr) return refuse(g, cmd, point_temp_no_arg);
            tempname_args a;
            std::memcpy(&a, req->arg, sizeof a);
            if (a.out == nullptr) return refuse(g, cmd, point_temp_no_out);
            return static_cast<std::int8_t>(tempname(a.dir, a.out, a.full));
        }
        case BRODIX1D_LIB_CMD_TEMPNAME_ENV: {
            constexpr std::int32_t cmd = BRODIX1D_LIB_CMD_TEMPNAME_ENV;
            if (req->arg == nullptr) return refuse(g, cmd, point_env_no_arg);
            tempname_env_args a;
            std::memcpy(&a, req->arg, sizeof a);
            if (a.out == nullptr) return refuse(g, cmd, point_env_no_out);
            return static_cast<std::int8_t>(tempname_env(a.out, a.full));
        }
        default:
            return -1;
    }
}

std::int32_t dispatch(lib_request *req) noexcept {
    if (req == nullptr) return refuse(0, 0, point_no_request);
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
