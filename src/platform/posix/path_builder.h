// POSIX backend helper. Builds a normalised path one component at a time: "." is dropped, ".." removes the component
// before it (never one below the floor), and the text never grows past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/shift_jis.h"

namespace brodix1d::platform {

class path_builder {
public:
    static constexpr std::size_t capacity = 4096;

    // prefix: the text before the first component ("C:", "\" for a network path, "" for a host path); sep: the
    // separator put before every component.
    path_builder(const char *prefix, char sep) noexcept : sep_(sep) {
        len_ = std::strlen(prefix);
        if (len_ >= capacity) {
            len_ = 0;
            failed_ = true;
        }
        std::memcpy(buf_, prefix, len_);
        buf_[len_] = '\0';
    }

    // Adds every component of text, in which backslash and slash both separate (a Shift-JIS second byte never
    // does).
    void add(const char *text) noexcept {
        const char *p = text;
        while (*p != '\0') {
            while (is_separator(*p)) ++p;
            const char *start = p;
            while (*p != '\0' && !is_separator(*p)) p += char_size(p);
            push(start, static_cast<std::size_t>(p - start));
        }
    }

    void push(const char *comp, std::size_t n) noexcept {
        if (n == 0 || (n == 1 && comp[0] == '.')) return;
        if (n == 2 && comp[0] == '.' && comp[1] == '.') {
            if (count_ > floor_) len_ = starts_[--count_];
            buf_[len_] = '\0';
            return;
        }
        if (count_ == max_components || n + 1 >= capacity - len_) {
            failed_ = true;
            return;
        }
        starts_[count_++] = static_cast<std::uint16_t>(len_);
        buf_[len_++] = sep_;
        std::memcpy(buf_ + len_, comp, n);
        len_ += n;
        buf_[len_] = '\0';
    }

    // Components below this count are never removed by "..".
    void set_floor(std::size_t n) noexcept { floor_ = n; }
    std::size_t components() const noexcept { return count_; }

    // Ends the text with a separator (the root when there are no components).
    void end_with_separator() noexcept {
        if (len_ + 1 >= capacity) {
            failed_ = true;
            return;
        }
        buf_[len_++] = sep_;
        buf_[len_] = '\0';
    }

    bool failed() const noexcept { return failed_; }
    const char *text() const noexcept { return buf_; }
    std::size_t length() const noexcept { return len_; }

    // Copies the text into out when it fits there with its NUL.
    bool copy_to(char *out, std::size_t size) const noexcept {
        if (failed_ || out == nullptr || len_ >= size) return false;
        std::memcpy(out, buf_, len_ + 1);
        return true;
    }

private:
    static constexpr std::size_t max_components = capacity / 2;
    char buf_[capacity];
    std::uint16_t starts_[max_components];
    std::size_t len_ = 0;
    std::size_t count_ = 0;
    std::size_t floor_ = 0;
    char sep_;
    bool failed_ = false;
};

}  // namespace brodix1d::platform
