#include "crc/file_crc.h"

#include "crc/crc_engine.h"
#include "crc/crc_params.h"
#include "fsutil/is_odd.h"
#include "host/diag.h"
#include "platform/heap.h"
#include "platform/sequential_file.h"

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

// The file handle and the read buffer of one computation, released on every way out.
struct file_source {
    std::int64_t handle = -1;
    unsigned char *buffer = nullptr;
    ~file_source() {
        platform::heap_free(buffer);
        platform::sequential_close(handle);
    }
};

// The CRC of everything the file delivers until its end, whatever length it reports (files in /proc report
// none, FIFOs and pipes have none, a file may shrink or grow while it is read); counts are 64-bit, so files of
// any size are covered.  The inverted types complement the first two bytes of the file (in the buffer; they may
// arrive in two reads) and the final register; an empty file gives 0 in every mode.  False on a read failure.
template <typename Reg>
bool crc_of_file(const file_source &src, std::int32_t crc_kind, Reg &out) noexcept {
    const bool inverted = crc_kind == crc_msb_inv || crc_kind == crc_lsb_inv;
    const bool msb_first = crc_kind == crc_msb || crc_kind == crc_msb_inv;
    std::uint64_t total = 0;
    Reg r = 0;
    for (;;) {
        const std::int64_t got = platform::sequential_read(src.handle, src.buffer, platform::sequential_block);
        if (got < 0) return false;
        if (got == 0) break;
        const auto n = static_cast<std::size_t>(got);
        if (inverted)
            for (std::uint64_t pos = total; pos < crc_inverted_bytes && pos - total < n; ++pos)
                src.buffer[pos - total] ^= 0xFFu;
        total += n;
        if constexpr (sizeof(Reg) == 2)
            r = crc_engine::update16(src.buffer, n, r, msb_first);
        else
            r = crc_engine::update32(src.buffer, n, r, msb_first);
    }
    out = total != 0 && inverted ? static_cast<Reg>(~r) : r;
    return true;
}

}  // namespace

// The command owns its file alone, so it reads it in large blocks straight into its buffer and runs the
// standard variants through the CRC engine (the same values as the calculator classes give).
std::int32_t file_crc(const char *path, std::int8_t mode, std::int32_t *result) noexcept {
    host::set_func_tag("A", tag_group, tag_number);
    std::int32_t m = mode;
    if (m < 0 || m > 7) m = 0;
    file_source src;
    src.handle = platform::sequential_open(path);
    if (src.handle < 0) {
        host::record_error("A", tag_group, tag_number, point_open);
        return -1;
    }
    const std::int32_t type = type_of_mode(m);
    src.buffer = static_cast<unsigned char *>(platform::heap_alloc(platform::sequential_block));
    bool ok = src.buffer != nullptr;
    if (is_odd(m) == 1) {
        std::uint32_t crc = 0;
        if (ok) ok = crc_of_file<std::uint32_t>(src, type, crc);
        *result = static_cast<std::int32_t>(crc);
    } else {
        std::uint16_t crc = 0;
        if (ok) ok = crc_of_file<std::uint16_t>(src, type, crc);
        *result = static_cast<std::int32_t>(crc);
    }
    if (!ok) {
        host::record_error("A", tag_group, tag_number, point_compute);
        return -1;
    }
    return 0;
}

}  // namespace brodix1d
