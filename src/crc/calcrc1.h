// calcrc1: CRC-16 and CRC-32 of a buffer or of an open file, through the bit-by-bit functions.
#pragma once

#include <cstdint>

#include "containers/buf_desc.h"

namespace brodix1d {

class stdfio1;

inline constexpr std::int32_t crc_source_buffer = 0;
inline constexpr std::int32_t crc_source_file = 1;

// Status code of a failed heap request (a table or the file read buffer).
inline constexpr std::int32_t crc_alloc_failed = -1902;

// Bytes read from the file per block by the whole-file computation.
inline constexpr std::int32_t crc_file_block = 8192;

// Usage: set init_value, type, source and the matching source pointer, call crc16() or crc32(), then read
// `status`: a negative value means the result has no meaning.  A computation never clears `status`;
// clear_status() does.  Every call from one operation to another goes through the virtual table.
class calcrc1 {
public:
    buf_desc *src_buf;         // buffer source (not owned)
    stdfio1 *src_file;         // file source: an open file object (not owned)
    std::uint32_t init_value;  // initial register value; CRC-16 computations use its low 16 bits
    std::int32_t source;       // crc_source_buffer or crc_source_file
    std::int32_t type;         // crc_type 0..3
    std::int32_t status;       // 0, or the negative code of the last failure

    calcrc1() noexcept;
    calcrc1(const calcrc1 &) = delete;
    calcrc1 &operator=(const calcrc1 &) = delete;

    // The virtual operations, declared in slot order.
    virtual ~calcrc1();
    // CRC of buf->length bytes at buf->base; the type is clamped into 0..3.
    virtual std::uint16_t buf_crc16(buf_desc *buf, std::uint16_t init, std::int32_t crc_kind) noexcept;
    virtual std::uint32_t buf_crc32(buf_desc *buf, std::uint32_t init, std::int32_t crc_kind) noexcept;
    // CRC of the bytes from the file's current position to its end, in blocks through buf_crc16/buf_crc32.
    // Any failure sets `status` and returns init.  An empty file gives init, for the inverted types too.
    virtual std::uint16_t stream_crc16(stdfio1 *file, std::uint16_t init, std::int32_t crc_kind) noexcept;
    virtual std::uint32_t stream_crc32(stdfio1 *file, std::uint32_t init, std::int32_t crc_kind) noexcept;
    virtual void clear_status() noexcept;
    // By source, type and init_value.  A source other than buffer or file computes nothing and returns the
    // initial value.
    virtual std::uint16_t crc16() noexcept;
    virtual std::uint32_t crc32() noexcept;
};

}  // namespace brodix1d
