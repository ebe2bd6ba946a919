#include "containers/string1.h"

#include <cstring>

#include "containers/block_request.h"
#include "containers/text_compare.h"
#include "containers/text_search.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

// Block size for a text of n bytes: the smallest multiple of 8 above n.
constexpr std::uint64_t block_size(std::uint64_t n) noexcept { return (n + 8) / 8 * 8; }

constexpr std::uint32_t recorded_cap(std::uint64_t size) noexcept {
    return size > 0xFFFFFFF8u ? 0xFFFFFFF8u : static_cast<std::uint32_t>(size);
}

// Copies at most n bytes of p, stopping at a zero byte; dst is zero-filled already.
void bounded_copy(char *dst, const char *p, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n && p[i] != '\0'; ++i) dst[i] = p[i];
}

}  // namespace

string1::string1() noexcept : str(&own_zero), len(0), cap(0), quiet(0), status(0), errloc(0) { adopt(new_block(8), 0); }

string1::string1(char c) noexcept : str(&own_zero), len(0), cap(0), quiet(0), status(0), errloc(0) { set_char(c); }

string1::string1(const char *s) noexcept : str(&own_zero), len(0), cap(0), quiet(0), status(0), errloc(0) {
    set_text(s);
}

string1::string1(const string1 &t) noexcept : str(&own_zero), len(0), cap(0), quiet(0), status(0), errloc(0) {
    set_string(t);
}

string1::string1(char c, std::uint32_t n) noexcept : str(&own_zero), len(0), cap(0), quiet(0), status(0), errloc(0) {
    char *b = new_block(n);
    if (b != nullptr) std::memset(b, c, n);
    adopt(b, n);
}

string1::string1(const unsigned char *counted) noexcept
    : str(&own_zero), len(0), cap(0), quiet(0), status(0), errloc(0) {
    set_counted(counted);
}

string1::~string1() {
    free_text();
    quiet = 0;
    status = 0;
    errloc = 0;
}

// Every assignment builds the new text in a fresh block before it releases the old one, so a source that lies in
// the string's own block (its own text, or a part of it) is read while it is still valid.

void string1::set_char(char c) noexcept {
    clear_error();
    char *b = new_block(1);
    if (b != nullptr) b[0] = c;
    adopt(b, 1);
}

void string1::set_text(const char *s) noexcept {
    clear_error();
    const std::size_t n = s == nullptr ? 0 : std::strlen(s);
    char *b = new_block(n);
    if (b != nullptr && n != 0) std::memcpy(b, s, n);
    adopt(b, static_cast<std::uint32_t>(n));
}

void string1::set_string(const string1 &t) noexcept {
    clear_error();
    const std::uint32_t n = t.len;
    char *b = new_block(n);
    if (b != nullptr) std::memcpy(b, t.str, std::strlen(t.str));
    adopt(b, n);
}

char *string1::set_counted(const unsigned char *counted) noexcept {
    if (counted == nullptr) {
        set_bytes(nullptr, 0);
    } else {
        set_bytes(reinterpret_cast<const char *>(counted + 1), counted[0]);
    }
    return str;
}

void string1::set_bytes(const char *p, std::uint32_t n) noexcept {
    clear_error();
    char *b = new_block(n);
    if (b != nullptr && p != nullptr) bounded_copy(b, p, n);
    adopt(b, n);
}

string1 &string1::operator=(const char *s) noexcept {
    set_text(s);
    return *this;
}

string1 &string1::operator=(const string1 &t) noexcept {
    set_string(t);
    return *this;
}

string1 &string1::operator=(const unsigned char *counted) noexcept {
    set_counted(counted);
    return *this;
}

char *string1::copy_out() noexcept { return copy_block(std::uint64_t{len} + 1, 2); }

char *string1::copy_out_extra(std::uint32_t k) noexcept { return copy_block(std::uint64_t{k} + len + 1, 10); }

char *string1::copy_out_min(std::uint32_t m) noexcept {
    const std::uint64_t need = std::uint64_t{len} + 1;
    return copy_block(m > need ? m : need, 11);
}

// A caller-owned block of size bytes (at least len + 1) with the string's bytes at its start and zero bytes after.
char *string1::copy_block(std::uint64_t size, std::int32_t method) noexcept {
    char *b = static_cast<char *>(request_block(size, 1));
    if (b == nullptr) {
        status = string_out_of_memory;
        set_errloc(6, method, 1);
        return nullptr;
    }
    std::memset(b, 0, static_cast<std::size_t>(size));
    std::memcpy(b, str, std::size_t{len} + 1);
    return b;
}

void string1::insert(std::uint32_t pos, const string1 &t) noexcept {
    if (pos > len || t.len == 0) return;
    clear_error();
    const std::uint64_t n = std::uint64_t{len} + t.len;
    char *b = new_block(n);
    if (b != nullptr) {
        // The first pos bytes (zero-filled past the end of the text), then t's text, then the text from pos on,
        // each joined at the current end of the text.
        bounded_copy(b, str, pos);
        std::size_t end = std::strlen(b);
        const std::size_t lt = std::strlen(t.str);
        std::memcpy(b + end, t.str, lt);
        end += lt;
        std::memcpy(b + end, str + pos, std::strlen(str + pos));
    }
    adopt(b, static_cast<std::uint32_t>(n));
}

void string1::append(const string1 &t) noexcept { insert(len, t); }

string1 &string1::operator+=(const string1 &t) noexcept {
    append(t);
    return *this;
}

void string1::erase(std::uint32_t pos, std::uint32_t n) noexcept {
    if (pos > len || n == 0) return;
    if (n >= len - pos) {
        str[pos] = '\0';
        len = pos;
        return;
    }
    std::memmove(str + pos, str + pos + n, len - (pos + n));
    len -= n;
    str[len] = '\0';
    refit();
}

void string1::remove_first(const string1 &t) noexcept {
    const std::int32_t p = find(t, 0);
    if (p >= 0) erase(static_cast<std::uint32_t>(p), t.len);
}

string1 &string1::operator-=(const string1 &t) noexcept {
    remove_first(t);
    return *this;
}

void string1::make_empty() noexcept { adopt(new_block(8), 0); }

string1 string1::extract(std::uint32_t pos, std::uint32_t n) const noexcept {
    string1 r;
    if (n != 0 && pos <= len) r.set_bytes(str + pos, n);
    return r;
}

string1 string1::upper_copy() const noexcept {
    string1 r(*this);
    for (char *p = r.str; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 0x20);
    }
    return r;
}

string1 string1::lower_copy() const noexcept {
    string1 r(*this);
    for (char *p = r.str; *p != '\0'; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 0x20);
    }
    return r;
}

std::int32_t string1::compare(const string1 &t, std::uint32_t options) const noexcept {
    return compare_by(str, t.str, static_cast<std::int32_t>(options & 1u) * 2);
}

std::int32_t string1::find(const string1 &t, std::uint32_t options) const noexcept {
    if (t.len == 0) return -1;
    const char *p = search_by(str, t.str, static_cast<std::int32_t>(options & 1u) * 2);
    return p == nullptr ? -1 : static_cast<std::int32_t>(p - str);
}

void string1::clear_error() noexcept {
    quiet = 0;
    status = 0;
    errloc = 0;
}

std::int32_t string1::set_errloc(std::int32_t a, std::int32_t b, std::int32_t c) noexcept {
    errloc = a * 10000 + b * 100 + c;
    return errloc;
}

// A zero-filled block for a text of n bytes, sized by the capacity rule, which `cap` records; null after a failed
// request, which is recorded as 40101.
char *string1::new_block(std::uint64_t n) noexcept {
    const std::uint64_t size = block_size(n);
    cap = recorded_cap(size);
    char *b = static_cast<char *>(request_block(size, 1));
    if (b == nullptr) {
        status = string_out_of_memory;
        set_errloc(4, 1, 1);
        return nullptr;
    }
    std::memset(b, 0, static_cast<std::size_t>(size));
    return b;
}

// Releases the current block and holds b with a text of recorded length n; without b, the empty text.
void string1::adopt(char *b, std::uint32_t n) noexcept {
    const std::uint32_t keep_cap = cap;
    free_text();
    cap = keep_cap;
    own_zero = '\0';
    str = b != nullptr ? b : &own_zero;
    len = b != nullptr ? n : 0;
}

void string1::free_text() noexcept {
    if (str != &own_zero) platform::heap_free(str);
    own_zero = '\0';
    str = &own_zero;
    len = 0;
    cap = 0;
}

// Moves the text into a block fitted to its length; on failure (40102) the text stays in its old block.
void string1::refit() noexcept {
    const std::size_t n = std::strlen(str);
    len = static_cast<std::uint32_t>(n);
    const std::uint64_t size = block_size(n);
    cap = recorded_cap(size);
    char *b = static_cast<char *>(request_block(size, 1));
    if (b == nullptr) {
        status = string_out_of_memory;
        set_errloc(4, 1, 2);
        return;
    }
    std::memset(b, 0, static_cast<std::size_t>(size));
    std::memcpy(b, str, n);
    if (str != &own_zero) platform::heap_free(str);
    str = b;
}

namespace {

// r holds a fresh copy of the left operand.  The right operand is appended unless a block request on the way has
// failed; a failure leaves r with the empty text and status -1901 at the location of the failed request, so that
// no partial text is ever returned as a whole one.  `made` is true when the right operand is a string built from a
// text or a character for this operation, whose own record then counts as well.
void join(string1 &r, const string1 &right, bool made) noexcept {
    if (r.status != 0) return;
    if (made && right.status != 0) {
        r.erase(0, r.len);
        r.status = right.status;
        r.errloc = right.errloc;
        return;
    }
    r.append(right);
}

}  // namespace

string1 operator+(const string1 &a, const string1 &b) noexcept {
    string1 r(a);
    join(r, b, false);
    return r;
}

string1 operator+(const char *a, const string1 &b) noexcept {
    string1 r(a);
    join(r, b, false);
    return r;
}

string1 operator+(const string1 &a, const char *b) noexcept {
    string1 r(a);
    join(r, string1(b), true);
    return r;
}

string1 operator+(char a, const string1 &b) noexcept {
    string1 r(a);
    join(r, b, false);
    return r;
}

string1 operator+(const string1 &a, char b) noexcept {
    string1 r(a);
    join(r, string1(b), true);
    return r;
}

// A failed copy of a leaves the empty text with its record; nothing is removed from it.
string1 operator-(const string1 &a, const string1 &b) noexcept {
    string1 r(a);
    if (r.status == 0) r.remove_first(b);
    return r;
}

bool operator==(const string1 &a, const string1 &b) noexcept { return cmp_exact(a.str, b.str) == 0; }
bool operator!=(const string1 &a, const string1 &b) noexcept { return cmp_exact(a.str, b.str) != 0; }
bool operator<(const string1 &a, const string1 &b) noexcept { return cmp_exact(a.str, b.str) < 0; }
bool operator<=(const string1 &a, const string1 &b) noexcept { return cmp_exact(a.str, b.str) <= 0; }
bool operator>(const string1 &a, const string1 &b) noexcept { return cmp_exact(a.str, b.str) > 0; }
bool operator>=(const string1 &a, const string1 &b) noexcept { return cmp_exact(a.str, b.str) >= 0; }

}  // namespace brodix1d
