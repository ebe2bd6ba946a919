// Reading a fuzzer's input as a program: numbers, choices and byte strings taken from the front of the data.
// Once the data is used up every read answers zero or empty, so every input is a complete program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace brodix1d::fuzzing {

class input {
public:
    input(const std::uint8_t *data, std::size_t size) noexcept : p_(data), n_(size) {}

    bool empty() const noexcept { return n_ == 0; }

    std::uint8_t byte() noexcept {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }

    template <typename T>
    T number() noexcept {
        T v{};
        unsigned char b[sizeof(T)] = {};
        for (unsigned char &x : b) x = byte();
        std::memcpy(&v, b, sizeof v);
        return v;
    }

    // A choice among n (n > 0).
    std::uint32_t choice(std::uint32_t n) noexcept { return byte() % n; }

    // A 32-bit signed number that is often one of the values at the edges of the range.
    std::int32_t edgy_int32() noexcept {
        static const std::int32_t edges[] = {0, 1, -1, 2, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 7, 8};
        const std::uint8_t k = byte();
        if (k < 10) return edges[k];
        if (k < 128) return static_cast<std::int32_t>(k) - 64;
        return number<std::int32_t>();
    }

    // A byte string of at most max bytes: a length byte (scaled) and the bytes.
    std::string bytes(std::size_t max) noexcept {
        std::size_t len = byte();
        if (len == 255) len += number<std::uint16_t>();
        if (len > max) len = max;
        if (len > n_) len = n_;
        std::string s(reinterpret_cast<const char *>(p_), len);
        p_ += len;
        n_ -= len;
        return s;
    }

    // A zero-terminated text (the bytes up to the first zero byte of a byte string).
    std::string text(std::size_t max) noexcept {
        std::string s = bytes(max);
        const std::size_t z = s.find('\0');
        if (z != std::string::npos) s.resize(z);
        return s;
    }

private:
    const std::uint8_t *p_;
    std::size_t n_;
};

// Carries out one input; each fuzz program defines it.
void run(input &in);

// Stops the run with a message; the fuzzer reports it as a crash with the input that led there.
[[noreturn]] inline void broken(const char *what) noexcept {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

}  // namespace brodix1d::fuzzing

#define FUZZ_CHECK(cond)                                                                                  \
    do {                                                                                                  \
        if (!(cond)) ::brodix1d::fuzzing::broken(#cond " at " __FILE__ ":" BRODIX1D_FUZZ_LINE(__LINE__)); \
    } while (0)
#define BRODIX1D_FUZZ_LINE(n) BRODIX1D_FUZZ_LINE_TEXT(n)
#define BRODIX1D_FUZZ_LINE_TEXT(n) #n
