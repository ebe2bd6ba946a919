#include "crc/calcrc_hs1.h"

#include "crc/crc_params.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

constexpr int table_entries = 256;

// Types 0 and 1 take the most-significant-first table.  The test is unsigned, so negative types take the other.
bool msb_table(std::int32_t crc_kind) noexcept { return static_cast<std::uint32_t>(crc_kind) < 2u; }

std::uint32_t byte_count(const buf_desc *buf) noexcept {
    return buf->length > 0 ? static_cast<std::uint32_t>(buf->length) : 0u;
}

// Entry i: the register after feeding byte i into a zero register.
template <typename Reg>
void fill_table(Reg *table, bool msb_first, Reg poly_msb, Reg poly_lsb) noexcept {
    constexpr int width = static_cast<int>(sizeof(Reg) * 8);
    constexpr Reg top = static_cast<Reg>(Reg{1} << (width - 1));
    for (int i = 0; i < table_entries; ++i) {
        Reg v;
        if (msb_first) {
            v = static_cast<Reg>(static_cast<Reg>(i) << (width - 8));
            for (int bit = 0; bit < 8; ++bit)
                v = (v & top) != 0 ? static_cast<Reg>(static_cast<Reg>(v << 1) ^ poly_msb) : static_cast<Reg>(v << 1);
        } else {
            v = static_cast<Reg>(i);
            for (int bit = 0; bit < 8; ++bit)
                v = (v & 1u) != 0 ? static_cast<Reg>((v >> 1) ^ poly_lsb) : static_cast<Reg>(v >> 1);
        }
        table[i] = v;
    }
}

// One table lookup per byte.  The inverted types complement the data bytes at positions 0 and 1 and the final
// register.
template <typename Reg>
Reg table_crc(const Reg *table, const unsigned char *data, std::uint32_t count, Reg init,
              std::int32_t crc_kind) noexcept {
    constexpr int width = static_cast<int>(sizeof(Reg) * 8);
    const bool inverted = crc_kind == crc_msb_inv || crc_kind == crc_lsb_inv;
    const bool msb_first = crc_kind == crc_msb || crc_kind == crc_msb_inv;
    Reg r = init;
    for (std::uint32_t i = 0; i < count; ++i) {
        unsigned b = data[i];
        if (inverted && i < crc_inverted_bytes) b ^= 0xFFu;
        if (msb_first)
            r = static_cast<Reg>(table[((r >> (width - 8)) ^ b) & 0xFFu] ^ static_cast<Reg>(r << 8));
        else
            r = static_cast<Reg>(table[(r ^ b) & 0xFFu] ^ (r >> 8));
    }
    if (inverted) r = static_cast<Reg>(~r);
    return r;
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
    table16 = static_cast<std::uint16_t *>(platform::heap_alloc(table_entries * sizeof(std::uint16_t)));
    if (table16 == nullptr) {
        status = crc_alloc_failed;
        return -1;
    }
    fill_table<std::uint16_t>(table16, msb_table(crc_kind), crc16_poly_msb, crc16_poly_lsb);
    return 0;
}

std::int32_t calcrc_hs1::build_table32(std::int32_t crc_kind) noexcept {
    platform::heap_free(table32);
    table32 = static_cast<std::uint32_t *>(platform::heap_alloc(table_entries * sizeof(std::uint32_t)));
    if (table32 == nullptr) {
        status = crc_alloc_failed;
        return -1;
    }
    fill_table<std::uint32_t>(table32, msb_table(crc_kind), crc32_poly_msb, crc32_poly_lsb);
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
