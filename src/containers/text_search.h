// Searchers over zero-terminated texts, their supporting functions, and the table that selects one by number.
//
// Table index: bit 0 set = matches start on Shift-JIS character boundaries, bit 1 set = letter case is ignored.
// Each searcher returns the first byte of the first occurrence of the pattern p in the text h, or null; an empty
// pattern matches at h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brodix1d {

using text_searcher = const char *(*)(const char *h, const char *p);

const char *find_exact(const char *h, const char *p) noexcept;
const char *find_mb(const char *h, const char *p) noexcept;
const char *find_nocase(const char *h, const char *p) noexcept;
const char *find_mb_nocase(const char *h, const char *p) noexcept;

extern const text_searcher search_table[4];

// search_table[clamp(0, kind, 3)](h, p).
const char *search_by(const char *h, const char *p, std::int32_t kind) noexcept;

// Number of characters before the end of t; a lone lead byte before the zero byte is not counted.
std::size_t mb_count(const char *t) noexcept;
// Past the next n characters of t, stopping at the end of the text (a zero byte, or a lead byte followed by a zero
// byte); null for a null t.
const char *mb_advance(const char *t, std::size_t n) noexcept;
// Compares at most n characters by folded codes: -1 or 1 at the first difference, else 0.
std::int32_t mb_ncmp_nocase(const char *a, const char *b, std::size_t n) noexcept;
// Compares at most n bytes under ASCII folding: the folded difference at the first differing byte, else 0.
std::int32_t ncmp_nocase(const char *a, const char *b, std::size_t n) noexcept;

}  // namespace brodix1d
