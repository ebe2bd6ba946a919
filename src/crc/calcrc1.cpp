#include "crc/calcrc1.h"

#include "containers/clamp.h"
#include "crc/crc_bitwise.h"

namespace brodix1d {
namespace {

// A descriptor's length is never negative; should one be, it counts as an empty buffer.
std::uint32_t byte_count(const buf_desc *buf) noexcept {
    return buf->length > 0 ? static_cast<std::uint32_t>(buf->length) : 0u;
}

}  // namespace

// init_value has no meaningful default: callers set it before a computation.  It starts at 0 so that it is
// never read indeterminate.
calcrc1::calcrc1() noexcept
    : src_buf(nullptr), src_file(nullptr), init_value(0), source(crc_source_buffer), type(0), status(0) {
    clear_status();
}

calcrc1::~calcrc1() = default;

std::uint16_t calcrc1::buf_crc16(buf_desc *buf, std::uint16_t init, std::int32_t crc_kind) noexcept {
    return crc16_by_type[clamp(0, crc_kind, 3)](buf->base, byte_count(buf), init);
}

std::uint32_t calcrc1::buf_crc32(buf_desc *buf, std::uint32_t init, std::int32_t crc_kind) noexcept {
    return crc32_by_type[clamp(0, crc_kind, 3)](buf->base, byte_count(buf), init);
}

void calcrc1::clear_status() noexcept { status = 0; }

std::uint16_t calcrc1::crc16() noexcept {
    const auto init = static_cast<std::uint16_t>(init_value & 0xFFFFu);
    switch (source) {
        case crc_source_buffer:
            return buf_crc16(src_buf, init, type);
        case crc_source_file:
            return stream_crc16(src_file, init, type);
        default:
            return init;
    }
}

std::uint32_t calcrc1::crc32() noexcept {
    switch (source) {
        case crc_source_buffer:
            return buf_crc32(src_buf, init_value, type);
        case crc_source_file:
            return stream_crc32(src_file, init_value, type);
        default:
            return init_value;
    }
}

}  // namespace brodix1d
