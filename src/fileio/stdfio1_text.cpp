// stdfio1 text side: line-end translation on character, line and string transfers, whole-line input of any
// length, and skipping a line, each in a stream-mode and a handle-mode form.  The stream-mode forms move one byte
// per call of s_read or s_write, the handle-mode forms per call of h_read or h_write.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fileio/stdfio1.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

std::int32_t class_of(bool handle_mode) noexcept { return handle_mode ? fio_class_handle : fio_class_stream; }

bool same(char a, char b) noexcept { return static_cast<unsigned char>(a) == static_cast<unsigned char>(b); }

// The chunks of one whole-line input: 100 entries on the stack, and a larger table from the heap for a line that
// needs more.  Every chunk entered is released with the table.
class chunk_table {
public:
    chunk_table() noexcept = default;
    chunk_table(const chunk_table &) = delete;
    chunk_table &operator=(const chunk_table &) = delete;
    ~chunk_table() {
        for (std::size_t i = 0; i < used_; ++i) platform::heap_free(entries_[i]);
        if (entries_ != local_) platform::heap_free(entries_);
    }

    // Allocates a chunk of `bytes` and enters it; null when the heap refuses the chunk or a larger table.
    char *add(std::size_t bytes) noexcept {
        if (used_ == capacity_ && !grow()) return nullptr;
        auto *chunk = static_cast<char *>(platform::heap_alloc(bytes));
        if (chunk == nullptr) return nullptr;
        entries_[used_++] = chunk;
        return chunk;
    }

    const char *at(std::size_t i) const noexcept { return entries_[i]; }

private:
    bool grow() noexcept {
        const std::size_t bigger = capacity_ * 2;
        auto *table = static_cast<char **>(platform::heap_alloc(bigger * sizeof(char *)));
        if (table == nullptr) return false;
        std::memcpy(table, entries_, used_ * sizeof(char *));
        if (entries_ != local_) platform::heap_free(entries_);
        entries_ = table;
        capacity_ = bigger;
        return true;
    }

    char *local_[100] = {};
    char **entries_ = local_;
    std::size_t capacity_ = 100;
    std::size_t used_ = 0;
};

}  // namespace

int stdfio1::s_get_char_tr(char *out) noexcept {
    if (is_open != 1) return fail(fio_not_open, fio_class_stream, fio_method::get_char, 0);
    if (out != nullptr) *out = 0;
    char ch = 0;
    for (;;) {
        const int r = s_read(&ch, 1, 1);
        if (r != 0) return r;
        if (!(xlate == 1 && skip_cr == 1 && binary == 1 && same(ch, cr_in))) break;
    }
    if (out != nullptr) *out = ch;
    return 0;
}

int stdfio1::h_get_char(char *out) noexcept {
    if (is_open != 1) return fail(fio_not_open, fio_class_handle, fio_method::get_char, 0);
    if (out != nullptr) *out = 0;
    char ch = 0;
    for (;;) {
        const int r = h_read(&ch, 1);
        if (r != 0) return r;
        if (!(xlate == 1 && skip_cr == 1 && binary == 1 && same(ch, cr_in))) break;
    }
    if (out != nullptr) *out = ch;
    return 0;
}

int stdfio1::s_put_char_tr(char ch) noexcept {
    if (is_open != 1) return fail(fio_not_open, fio_class_stream, fio_method::put_char, 0);
    if (xlate == 1 && same(ch, nl_mem)) ch = nl_file;
    if (xlate == 1 && put_cr == 1 && binary == 1 && same(ch, nl_file)) {
        const int r = s_write(&cr_out, 1, 1);
        if (r < 0) return r;
    }
    return s_write(&ch, 1, 1);
}

int stdfio1::h_put_char(char ch) noexcept {
    if (is_open != 1) return fail(fio_not_open, fio_class_handle, fio_method::put_char, 0);
    if (xlate == 1 && same(ch, nl_mem)) ch = nl_file;
    if (xlate == 1 && put_cr == 1 && binary == 1 && same(ch, nl_file)) {
        const int r = h_write(&cr_out, 1);
        if (r < 0) return r;
    }
    return h_write(&ch, 1);
}

// At most len - 1 characters and a terminating zero; a buffer of size 0 has no room and receives nothing.
int stdfio1::line_by_chars(char *buffer, std::int32_t len, bool handle_mode) noexcept {
    const std::int32_t c = class_of(handle_mode);
    if (is_open != 1) return fail(fio_not_open, c, fio_method::get_line, 0);
    if (len < 0) return fail(fio_bad_line_size, c, fio_method::get_line, 1);
    line_done = 0;
    int result = 0;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < len - 1; ++i) {
        char ch = 0;
        result = handle_mode ? h_get_char(&ch) : s_get_char_tr(&ch);
        if (result != 0) break;
        buffer[kept++] = ch;
        if ((xlate == 1 && same(ch, nl_mem)) || (xlate != 1 && ch == 10)) {
            line_done = 1;
            if (xlate == 1 && strip_nl == 1) --kept;
            break;
        }
    }
    if (len > 0) buffer[kept] = 0;
    return result;
}

int stdfio1::s_get_line_tr(char *buffer, std::int32_t len) noexcept { return line_by_chars(buffer, len, false); }
int stdfio1::h_get_line(char *buffer, std::int32_t len) noexcept { return line_by_chars(buffer, len, true); }

int stdfio1::str_by_chars(const char *text, bool handle_mode) noexcept {
    if (is_open != 1) return fail(fio_not_open, class_of(handle_mode), fio_method::put_str, 0);
    for (const char *p = text; *p != 0; ++p) {
        if ((handle_mode ? h_put_char(*p) : s_put_char_tr(*p)) < 0) return -1;
    }
    if (xlate == 1 && add_nl == 1) {
        if ((handle_mode ? h_put_char(nl_file) : s_put_char_tr(nl_file)) < 0) return -1;
    }
    return 0;
}

int stdfio1::s_put_str_tr(const char *text) noexcept { return str_by_chars(text, false); }
int stdfio1::h_put_str(const char *text) noexcept { return str_by_chars(text, true); }

// Reads the line chunk by chunk (each of bufsize + 1 bytes, at least 3) and hands it out as one heap block.  The
// result 1 comes only when the end-of-file test answers 1 before anything is read.
int stdfio1::whole_line(char **out, bool handle_mode) noexcept {
    const std::int32_t c = class_of(handle_mode);
    if (out != nullptr) *out = nullptr;
    if (is_open != 1) return fail(fio_not_open, c, fio_method::get_line_alloc, 0);
    int result = handle_mode ? h_eof() : s_eof();
    if (result < 0 || result == 1) return result;
    const std::int32_t size = bufsize < 2 ? 2 : bufsize;
    const std::size_t chunk_bytes = static_cast<std::size_t>(size) + 1;
    chunk_table chunks;
    for (std::size_t i = 0;; ++i) {
        char *chunk = chunks.add(chunk_bytes);
        if (chunk == nullptr) return fail(fio_no_memory, c, fio_method::get_line_alloc, 1);
        chunk[0] = 0;
        result = handle_mode ? h_get_line(chunk, size) : s_get_line(chunk, size);
        if (result < 0) return result;
        if (line_done != 1 && result != 1) continue;
        const std::size_t last = std::strlen(chunk);
        auto *line = static_cast<char *>(platform::heap_alloc(last + i * static_cast<std::size_t>(size) + 1));
        if (line == nullptr) return fail(fio_no_memory, c, fio_method::get_line_alloc, 2);
        std::size_t at = 0;
        for (std::size_t k = 0; k <= i; ++k) {
            const std::size_t n = std::strlen(chunks.at(k));
            std::memcpy(line + at, chunks.at(k), n);
            at += n;
        }
        line[at] = 0;
        if (out != nullptr) {
            *out = line;
        } else {
            platform::heap_free(line);
        }
        return 0;
    }
}

int stdfio1::s_get_line_alloc(char **out) noexcept { return whole_line(out, false); }
int stdfio1::h_get_line_alloc(char **out) noexcept { return whole_line(out, true); }

int stdfio1::s_skip_line() noexcept {
    char *line = nullptr;
    const int r = s_get_line_alloc(&line);
    if (r == 0) platform::heap_free(line);
    return r;
}

int stdfio1::h_skip_line() noexcept {
    char *line = nullptr;
    const int r = h_get_line_alloc(&line);
    if (r == 0) platform::heap_free(line);
    return r;
}

}  // namespace brodix1d
