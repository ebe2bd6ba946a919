#include "crc/calcrc_hs1.h"

#include "crc/crc_clmul.h"
#include "crc/crc_params.h"
#include "crc/crc_slicing.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

// Types 0 and 1 take the most-significant-first table.  The test is unsigned, so negative types take the other.
bool msb_table(std::int32_t crc_kind) noexcept { return static_cast<std::uint32_t>(crc_kind) < 2u; }

std::uint32_t byte_count(const buf_desc *buf) noexcept {
    return buf->length > 0 ? static_cast<std::uint32_t>(buf->length) : 0u;
}

// Long runs go through carry-less multiplication where the processor has it, the rest through table slicing.
std::uint16_t run(const std::uint16_t *set, const unsigned char *p, std::size_t n, std::uint16_t r, bool msb) noexcept {
    if (n >= crc_clmul::min_bytes && crc_clmul::available()) return crc_clmul::update16(set, p, n, r, msb);
    return crc_slicing::update(set, p, n, r, msb);
}

std::uint32_t run(const std::uint32_t *set, const unsigned char *p, std::size_t n, std::uint32_t r, bool msb) noexcept {
    if (n >= crc_clmul::min_bytes && crc_clmul::available()) return crc_clmul::update32(set, p, n, r, msb);
    return crc_slicing::update(set, p, n, r, msb);
}

// The inverted types complement the data bytes at positions 0 and 1 and the final register.
template <typename Reg>
Reg table_crc(const Reg *set, const unsigned char *data, std::uint32_t count, Reg init,
              std::int32_t crc_kind) noexcept {
    const bool inverted = crc_kind == crc_msb_inv || crc_kind == crc_lsb_inv;
    const bool msb_first = crc_kind == crc_msb || crc_kind == crc_msb_inv;
    Reg r = init;
    std::uint32_t i = 0;
    if (inverted)
        for (; i < count && i < crc_inverted_bytes; ++i) r = crc_slicing::step(set, r, data[i] ^ 0xFFu, msb_first);
    r = run(set, data + i, count - i, r, msb_first);
    if (inverted) r = static_cast<Reg>(~r);
    return r;
}

template <typename Reg>
Reg *new_table_set() noexcept {
    return static_cast<Reg *>(platform::heap_alloc(crc_slicing::set_entries * sizeof(Reg)));
}

bool valid_type(std::int32_t crc_kind) noexcept { return crc_kind >= 0 && crc_kind <= 3; }

}  // namespace

calcrc_hs1::calcrc_hs1() noexcept : table16(nullptr), table32(nullptr) {}

calcrc_hs1::~calcrc_hs1() {
    platform::heap_free(table16);
    platform::heap_free(table32);
}

std::uint16_t calcrc_hs1::buf_crc16(buf_desc *buf, std::uint16_t init, std::int32_t crc_kind) noexcept {
    if (!valid_type(crc_kind)) return init;
    return table_crc<std::uint16_t>(table16, buf->base, byte_count(buf), init, crc_kind);
}

std::uint32_t calcrc_hs1::buf_crc32(buf_desc *buf, std::uint32_t init, std::int32_t crc_kind) noexcept {
    if (!valid_type(crc_kind)) return init;
    return table_crc<std::uint32_t>(table32, buf->base, byte_count(buf), init, crc_kind);
}

std::uint16_t calcrc_hs1::crc16() noexcept {
    if (build_table16(type) != 0) return static_cast<std::uint16_t>(init_value & 0xFFFFu);
    const std::uint16_t r = calcrc1::crc16();
    free_table16();
    return r;
}

std::uint32_t calcrc_hs1::crc32() noexcept {
    if (build_table32(type) != 0) return init_value;
    const std::uint32_t r = calcrc1::crc32();
    free_table32();
    return r;
}

std::int32_t calcrc_hs1::build_table16(std::int32_t crc_kind) noexcept {
    // A table left from an earlier direct build is released rather than lost.
    platform::heap_free(table16);
    table16 = new_table_set<std::uint16_t>();
    if (table16 == nullptr) {
        status = crc_alloc_failed;
        return -1;
    }
    const bool msb = msb_table(crc_kind);
    crc_slicing::fill<std::uint16_t>(table16, msb, msb ? crc16_poly_msb : crc16_poly_lsb);
    return 0;
}

std::int32_t calcrc_hs1::build_table32(std::int32_t crc_kind) noexcept {
    platform::heap_free(table32);
    table32 = new_table_set<std::uint32_t>();
    if (table32 == nullptr) {
        status = crc_alloc_failed;
        return -1;
    }
    const bool msb = msb_table(crc_kind);
    crc_slicing::fill<std::uint32_t>(table32, msb, msb ? crc32_poly_msb : crc32_poly_lsb);
    return 0;
}

void calcrc_hs1::free_table16() noexcept {
    platform::heap_free(table16);
    table16 = nullptr;
}

void calcrc_hs1::free_table32() noexcept {
    platform::heap_free(table32);
    table32 = nullptr;
}

}  // namespace brodix1d
