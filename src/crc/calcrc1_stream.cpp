// The whole-file computation of calcrc1 (inherited by calcrc_hs1): the file is read in 8192-byte blocks into
// one buffer and each block goes through the object's own buffer computation, the register carried on.
#include "containers/smem1.h"
#include "crc/calcrc1.h"
#include "crc/crc_params.h"
#include "fileio/stdfio1.h"

namespace brodix1d {
namespace {

// The inverted types run the plain variant of the same bit order over every block; the stream complements
// the first two bytes of the file (in the buffer) and the final register itself.
bool is_inverted(std::int32_t crc_kind) noexcept { return crc_kind == crc_msb_inv || crc_kind == crc_lsb_inv; }

std::int32_t plain_kind(std::int32_t crc_kind) noexcept {
    if (crc_kind == crc_msb_inv) return crc_msb;
    if (crc_kind == crc_lsb_inv) return crc_lsb;
    return crc_kind;
}

template <typename Reg, typename Block>
Reg whole_file(calcrc1 &calc, stdfio1 *file, Reg init, std::int32_t crc_kind, Block block) noexcept {
    smem1_t<unsigned char> buffer;
    if (buffer.alloc(crc_file_block) != 0) {
        calc.status = buffer.status;
        return init;
    }
    buf_desc desc(crc_file_block, buffer.data());
    const std::int32_t work = plain_kind(crc_kind);
    const bool inverted = is_inverted(crc_kind);
    // The file is read until it delivers nothing more, whatever length it reports: files that report none
    // (/proc, FIFOs, pipes), files beyond 32-bit lengths and files that shrink or grow while they are read give
    // the CRC of the bytes they delivered.  Each block goes through the object's own buffer computation.
    std::uint64_t total = 0;
    Reg r = init;
    constexpr auto full = static_cast<std::uint32_t>(crc_file_block);
    for (;;) {
        if (file->read(buffer.data(), 1, full) < 0) {
            calc.status = file->get_status();
            return init;
        }
        const std::uint32_t got = file->count > 0 ? static_cast<std::uint32_t>(file->count) : 0u;
        if (got == 0) break;
        // The first two bytes of the file may arrive in two reads (a pipe can deliver one byte at a time).
        if (inverted)
            for (std::uint64_t pos = total; pos < crc_inverted_bytes && pos - total < got; ++pos)
                buffer.data()[pos - total] ^= 0xFFu;
        total += got;
        desc.length = static_cast<std::int32_t>(got);
        r = block(&desc, r, work);
    }
    // An empty file gives init, without the final complement even for the inverted types.
    if (total == 0) return init;
    return inverted ? static_cast<Reg>(~r) : r;
}

}  // namespace

std::uint16_t calcrc1::stream_crc16(stdfio1 *file, std::uint16_t init, std::int32_t crc_kind) noexcept {
    return whole_file<std::uint16_t>(*this, file, init, crc_kind, [this](buf_desc *d, std::uint16_t v, std::int32_t k) {
        return buf_crc16(d, v, k);
    });
}

std::uint32_t calcrc1::stream_crc32(stdfio1 *file, std::uint32_t init, std::int32_t crc_kind) noexcept {
    return whole_file<std::uint32_t>(*this, file, init, crc_kind, [this](buf_desc *d, std::uint32_t v, std::int32_t k) {
        return buf_crc32(d, v, k);
    });
}

}  // namespace brodix1d
