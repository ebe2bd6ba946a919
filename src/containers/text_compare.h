// Comparers of zero-terminated texts and the table that selects one by number.
//
// Table index: bit 0 set = Shift-JIS double-byte characters count as units, bit 1 set = letter case is ignored.
// Each comparer returns a negative number when a sorts before b, 0 when they are equal, positive after.
#pragma once

#include <cstdint>

namespace brodix1d {

using text_comparer = std::int32_t (*)(const char *a, const char *b);

// Byte by byte: the difference of the first differing bytes as unsigned values.
std::int32_t cmp_exact(const char *a, const char *b) noexcept;
// By character codes: -1, 0 or 1; a single-byte code sorts below every double-byte code.
std::int32_t cmp_mb(const char *a, const char *b) noexcept;
// Byte by byte under ASCII folding: the difference of the first differing folded bytes.
std::int32_t cmp_nocase(const char *a, const char *b) noexcept;
// By folded character codes: -1, 0 or 1.
std::int32_t cmp_mb_nocase(const char *a, const char *b) noexcept;

extern const text_comparer compare_table[4];

// compare_table[clamp(0, kind, 3)](a, b).
std::int32_t compare_by(const char *a, const char *b, std::int32_t kind) noexcept;

}  // namespace brodix1d
