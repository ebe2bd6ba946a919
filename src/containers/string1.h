// string1: a dynamic byte text that owns its heap block and keeps its own error record instead of raising.
//
// `len` is the recorded length: it comes from the source's recorded length or from a count, so it can be larger
// than the position of the first zero byte.  Operations that work on the text stop at the first zero byte; erase,
// insert, extract, the copy-out sizes and the empty-pattern test of find use `len`.  Every block has the size
// ((n + 8) div 8) * 8 for a text of n bytes.  A failed block request leaves status -1901 with an errloc, and the
// string then holds an empty text with `len` 0 and stays usable.  A null source text counts as an empty one.
#pragma once

#include <cstdint>

namespace brodix1d {

inline constexpr std::int32_t string_out_of_memory = -1901;

class string1 {
public:
    char *str;            // the owned text block: the text and a zero byte (never null)
    std::uint32_t len;    // recorded length of the text
    std::uint32_t cap;    // size of the block last requested
    std::uint32_t quiet;  // while 1, get_status reports 0
    std::int32_t status;  // 0, or -1901 after a heap request that yielded no block
    std::int32_t errloc;  // location of the last error: class * 10000 + method * 100 + point

    // Construction.
    string1() noexcept;                                       // empty text in a 16-byte block
    explicit string1(char c) noexcept;                        // the single byte c; len 1, also for c = 0
    string1(const char *s) noexcept;                          // copy of a zero-terminated text
    string1(const string1 &t) noexcept;                       // t's text in a block for t.len bytes; len = t.len
    string1(char c, std::uint32_t n) noexcept;                // n bytes c
    explicit string1(const unsigned char *counted) noexcept;  // counted text: length byte, then the bytes
    ~string1();

    // Assignment.
    void set_char(char c) noexcept;
    void set_text(const char *s) noexcept;
    void set_string(const string1 &t) noexcept;
    char *set_counted(const unsigned char *counted) noexcept;
    void set_bytes(const char *p, std::uint32_t n) noexcept;  // n bytes, zero-filled past a zero byte of p
    void set_long(std::int32_t v) noexcept;                   // "%ld" text of v
    void set_ldouble(long double v) noexcept;                 // "%Lf" text of v
    string1 &operator=(const char *s) noexcept;
    string1 &operator=(const string1 &t) noexcept;
    string1 &operator=(const unsigned char *counted) noexcept;

    // Access and conversion.
    const char *text() const noexcept { return str; }
    char *char_ptr(std::int32_t i) const noexcept { return str + i; }
    std::int32_t get_status() const noexcept { return quiet == 1 ? 0 : status; }
    std::int32_t to_long() const noexcept;    // 0 when the text does not begin with a number
    long double to_ldouble() const noexcept;  // 0 when the text does not begin with a number
    // Copies of the text in new heap blocks (released with platform::heap_free); null on failure.
    char *copy_out() noexcept;                       // len + 1 bytes
    char *copy_out_extra(std::uint32_t k) noexcept;  // k + len + 1 bytes
    char *copy_out_min(std::uint32_t m) noexcept;    // max(m, len + 1) bytes

    // Editing.
    void insert(std::uint32_t pos, const string1 &t) noexcept;  // nothing when pos > len or t.len is 0
    void append(const string1 &t) noexcept;
    string1 &operator+=(const string1 &t) noexcept;
    void erase(std::uint32_t pos, std::uint32_t n) noexcept;
    void remove_first(const string1 &t) noexcept;
    string1 &operator-=(const string1 &t) noexcept;
    void make_empty() noexcept;

    // New strings.
    string1 extract(std::uint32_t pos, std::uint32_t n) const noexcept;
    string1 upper_copy() const noexcept;
    string1 lower_copy() const noexcept;

    // Comparison and search; only bit 0 of options counts (1: ignore ASCII case).
    std::int32_t compare(const string1 &t, std::uint32_t options) const noexcept;
    std::int32_t find(const string1 &t, std::uint32_t options) const noexcept;

    void clear_error() noexcept;
    std::int32_t set_errloc(std::int32_t a, std::int32_t b, std::int32_t c) noexcept;

private:
    // The terminator that the empty text points to while the string has no block of its own (after a failed block
    // request): each string has its own, so a write through char_ptr(0) reaches no other string.
    char own_zero = '\0';

    void free_text() noexcept;
    void refit() noexcept;
    char *new_block(std::uint64_t n) noexcept;
    void adopt(char *block, std::uint32_t n) noexcept;
    char *copy_block(std::uint64_t size, std::int32_t method) noexcept;
};

string1 operator+(const string1 &a, const string1 &b) noexcept;
string1 operator+(const char *a, const string1 &b) noexcept;
string1 operator+(const string1 &a, const char *b) noexcept;
string1 operator+(char a, const string1 &b) noexcept;
string1 operator+(const string1 &a, char b) noexcept;
string1 operator-(const string1 &a, const string1 &b) noexcept;

// True (1) when the relation holds between cmp_exact(left text, right text) and 0.
bool operator==(const string1 &a, const string1 &b) noexcept;
bool operator!=(const string1 &a, const string1 &b) noexcept;
bool operator<(const string1 &a, const string1 &b) noexcept;
bool operator<=(const string1 &a, const string1 &b) noexcept;
bool operator>(const string1 &a, const string1 &b) noexcept;
bool operator>=(const string1 &a, const string1 &b) noexcept;

}  // namespace brodix1d
