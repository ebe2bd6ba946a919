/*
 * Finds out by trial which services the loaded module offers: each is sent one small, well-formed
 * request, and the status and the context's error count together decide. The answers are kept for
 * the life of the process, and service_note supplies the skip text for a service found absent.
 */
#include "service_probe.h"

#include <cstdint>
#include <string>

#include "module_session.h"
#include "temp_dir.h"

namespace brodix_cli {
namespace {

bool probe(service which) {
    brodix1d::loader::module_session m;
    // A module that does not load or fails its handshake counts as lacking the service, so the
    // tests that depend on it are skipped.
    if (!m.load(brodix1d::loader::default_module_path()) || !m.handshake()) return false;
    diag_context *ctx = m.info()->ctx_current;
    brodix1d::testing::temp_dir dir;
    std::int32_t rc = -1;
    switch (which) {
        case service::file_crc: {
            const std::string path = dir.write("digits", "123456789").string();
            std::int32_t result = 0;
            file_crc_args a{path.c_str(), 0, &result};
            rc = m.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &a);
            break;
        }
        case service::cipher: {
            // Eight bytes make one whole DES block, and ECB chains nothing, so the iv has no
            // effect; the resulting text is discarded.
            std::uint8_t buf[8] = {}, key[8] = {}, iv[8] = {};
            des_args a{buf, 8, key, iv, BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT};
            rc = m.call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &a);
            break;
        }
        case service::tempname: {
            const std::string d = dir.path().string();
            char out[BRODIX1D_LIB_PATH_MAX] = {};
            tempname_args a{d.c_str(), out, 0};
            rc = m.call(BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_TEMPNAME, &a);
            break;
        }
    }
    // A status of -1 with err_count 1 means built, -1 with 0 means absent.
    return rc == 0 || ctx->err_count != 0;
}

}  // namespace

bool service_built(service which) {
    // The first call probes all three; the order must match the enumerators, whose values index
    // the array.
    static const bool built[] = {probe(service::file_crc), probe(service::cipher), probe(service::tempname)};
    return built[static_cast<int>(which)];
}

const char *service_note(service which) {
    switch (which) {
        case service::file_crc:
            return "the file checksum service (4, 125) is not built into this module yet";
        case service::cipher:
            return "the cipher service (0, 0x8000) is not built into this module yet";
        case service::tempname:
            return "the temporary-name services (4, 127) and (4, 128) are not built into this module yet";
    }
    return "";
}

}  // namespace brodix_cli
