#include "crc/file_crc.h"

#include "crc/calcrc_hs1.h"
#include "crc/crc_params.h"
#include "fileio/stdfio1.h"
#include "fsutil/is_odd.h"
#include "host/diag.h"

namespace brodix1d {
namespace {

constexpr std::int32_t tag_group = 4;
constexpr std::int32_t tag_number = 125;
constexpr std::int32_t point_open = 1;
constexpr std::int32_t point_compute = 2;

// Odd modes are CRC-32, even ones CRC-16; the type is mode / 2 with types 1 and 3 exchanged, so that modes 2
// and 3 give the reflected inverted variant and modes 6 and 7 the most-significant-first inverted one.
std::int32_t type_of_mode(std::int32_t mode) noexcept {
    const std::int32_t t = mode / 2;
    if (t == crc_msb_inv) return crc_lsb_inv;
    if (t == crc_lsb_inv) return crc_msb_inv;
    return t;
}

}  // namespace

std::int32_t file_crc(const char *path, std::int8_t mode, std::int32_t *result) noexcept {
    calcrc_hs1 calc;
    stdfio1 file;
    host::set_func_tag("A", tag_group, tag_number);
    std::int32_t m = mode;
    if (m < 0 || m > 7) m = 0;
    // Binary, so that the checksum covers the file's bytes exactly.
    if (file.s_open(path, "rb") != 0) {
        host::record_error("A", tag_group, tag_number, point_open);
        return -1;
    }
    calc.source = crc_source_file;
    calc.init_value = 0;
    calc.src_file = &file;
    calc.type = type_of_mode(m);
    if (is_odd(m) == 1)
        *result = static_cast<std::int32_t>(calc.crc32());
    else
        *result = static_cast<std::int32_t>(calc.crc16());
    if (calc.status < 0) {
        host::record_error("A", tag_group, tag_number, point_compute);
        return -1;
    }
    return 0;
}

}  // namespace brodix1d
