#include "crc/calcrc_hs1.h"

#include <cstring>

#include "crc/crc_engine.h"
#include "crc/crc_params.h"
#include "crc/crc_slicing.h"
#include "crc/crc_tables.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

// Types 0 and 1 take the most-significant-first table.  The test is unsigned, so negative types take the other.
bool msb_table(std::int32_t crc_kind) noexcept { return static_cast<std::uint32_t>(crc_kind) < 2u; }

std::uint32_t byte_count(const buf_desc *buf) noexcept {
    return buf->length > 0 ? static_cast<std::uint32_t>(buf->length) : 0u;
}

std::uint16_t fast(const unsigned char *p, std::size_t n, std::uint16_t r, bool msb, bool inverted) noexcept {
    return crc_engine::crc16(p, n, r, msb, inverted);
}
std::uint32_t fast(const unsigned char *p, std::size_t n, std::uint32_t r, bool msb, bool inverted) noexcept {
    return crc_engine::crc32(p, n, r, msb, inverted);
}

// The inverted types complement the data bytes at positions 0 and 1 and the final register.  `standard` says
// that the table holds exactly the standard entries of this bit order, so the engine may stand in for it.
template <typename Reg>
Reg table_crc(const Reg *table, bool standard, const unsigned char *data, std::uint32_t count, Reg init,
              std::int32_t crc_kind) noexcept {
    const bool inverted = crc_kind == crc_msb_inv || crc_kind == crc_lsb_inv;
    const bool msb_first = crc_kind == crc_msb || crc_kind == crc_msb_inv;
    if (standard) return fast(data, count, init, msb_first, inverted);
    Reg r = init;
    std::uint32_t i = 0;
    if (inverted)
        for (; i < count && i < crc_inverted_bytes; ++i) r = crc_slicing::step(table, r, data[i] ^ 0xFFu, msb_first);
    r = crc_slicing::bytewise(table, data + i, count - i, r, msb_first);
    if (inverted) r = static_cast<Reg>(~r);
    return r;
}

bool valid_type(std::int32_t crc_kind) noexcept { return crc_kind >= 0 && crc_kind <= 3; }

// The C library's copy, called through a pointer: a copy of known size would be inlined as a string move, which
// starts slowly on some processors and then costs more than the whole CRC of a short buffer.
void *(*const volatile copy_bytes)(void *, const void *, std::size_t) = std::memcpy;

// A fresh 256-entry table holding the standard entries of the bit order (copied from the compile-time set).
template <typename Reg>
Reg *new_table(bool msb) noexcept {
    auto *t = static_cast<Reg *>(platform::heap_alloc(crc_slicing::entries * sizeof(Reg)));
    if (t != nullptr) copy_bytes(t, crc_tables::set_of(Reg{}, msb), crc_slicing::entries * sizeof(Reg));
    return t;
}

}  // namespace

calcrc_hs1::calcrc_hs1() noexcept : table16(nullptr), table32(nullptr) {}

calcrc_hs1::~calcrc_hs1() {
    platform::heap_free(table16);
    platform::heap_free(table32);
}

std::uint16_t calcrc_hs1::buf_crc16(buf_desc *buf, std::uint16_t init, std::int32_t crc_kind) noexcept {
    if (!valid_type(crc_kind)) return init;
    const bool standard = table16 != nullptr && table16 == own16_ && own16_msb_ == msb_table(crc_kind);
    return table_crc<std::uint16_t>(table16, standard, buf->base, byte_count(buf), init, crc_kind);
}

std::uint32_t calcrc_hs1::buf_crc32(buf_desc *buf, std::uint32_t init, std::int32_t crc_kind) noexcept {
    if (!valid_type(crc_kind)) return init;
    const bool standard = table32 != nullptr && table32 == own32_ && own32_msb_ == msb_table(crc_kind);
    return table_crc<std::uint32_t>(table32, standard, buf->base, byte_count(buf), init, crc_kind);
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
    own16_msb_ = msb_table(crc_kind);
    table16 = new_table<std::uint16_t>(own16_msb_);
    own16_ = table16;
    if (table16 == nullptr) {
        status = crc_alloc_failed;
        return -1;
    }
    return 0;
}

std::int32_t calcrc_hs1::build_table32(std::int32_t crc_kind) noexcept {
    platform::heap_free(table32);
    own32_msb_ = msb_table(crc_kind);
    table32 = new_table<std::uint32_t>(own32_msb_);
    own32_ = table32;
    if (table32 == nullptr) {
        status = crc_alloc_failed;
        return -1;
    }
    return 0;
}

void calcrc_hs1::free_table16() noexcept {
    platform::heap_free(table16);
    table16 = nullptr;
    own16_ = nullptr;
}

void calcrc_hs1::free_table32() noexcept {
    platform::heap_free(table32);
    table32 = nullptr;
    own32_ = nullptr;
}

}  // namespace brodix1d
