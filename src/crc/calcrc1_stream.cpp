// The whole-file computation of calcrc1 (inherited by calcrc_hs1): the file is read in 8192-byte blocks into
// one buffer and each block goes through the object's own buffer computation, the register carried on.
#include <cstring>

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
    std::int32_t reported = 0;
    if (file->remaining(&reported) != 0) {
        calc.status = file->get_status();
        return init;
    }
    // A position past the end leaves nothing to read.
    const std::uint32_t len = reported > 0 ? static_cast<std::uint32_t>(reported) : 0u;
    buf_desc desc(crc_file_block, buffer.data());
    if (len == 0) return init;

    const std::int32_t work = plain_kind(crc_kind);
    const bool inverted = is_inverted(crc_kind);
    bool first_done = false;
    Reg r = init;
    const auto next_block = [&](std::uint32_t n) noexcept {
        const int got = file->read(buffer.data(), 1, n);
        if (got < 0) {
            calc.status = file->get_status();
            return false;
        }
        // A short read (the file shrank since its length was taken) is no failure: the computation still covers
        // the reported length, with zeros in place of the bytes that were not there, never stale or unset ones.
        if (got == 1) {
            const auto have = file->count > 0 ? static_cast<std::uint32_t>(file->count) : 0u;
            if (have < n) std::memset(buffer.data() + have, 0, n - have);
        }
        if (!first_done && inverted) {
            first_done = true;
            buffer.data()[0] ^= 0xFFu;
            buffer.data()[1] ^= 0xFFu;
        }
        desc.length = static_cast<std::int32_t>(n);
        r = block(&desc, r, work);
        return true;
    };
    std::uint32_t offset = 0;
    constexpr auto full = static_cast<std::uint32_t>(crc_file_block);
    while (offset + full < len) {
        offset += full;
        if (!next_block(full)) return init;
    }
    if (!next_block(len - offset)) return init;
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
