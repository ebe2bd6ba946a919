// A progress line on standard error for long work: shown only when standard error is a terminal and the work
// has taken more than a moment, redrawn a few times a second, and erased at the end (with spaces, and no
// control sequence, when TERM is dumb or unset).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brodix {

class progress_line {
public:
    // `what` starts the line ("des encrypt"); total is the byte count when known.  Off when `enabled` is false
    // or standard error is not a terminal.
    progress_line(std::string what, std::optional<std::uint64_t> total, bool enabled);
    progress_line(const progress_line &) = delete;
    progress_line &operator=(const progress_line &) = delete;
    ~progress_line();

    void update(std::uint64_t done);
    // Erases the line when one was drawn.
    void finish();

private:
    using clock = std::chrono::steady_clock;
    std::string what_;
    std::optional<std::uint64_t> total_;
    bool enabled_;
    bool shown_ = false;
    std::size_t width_ = 0;  // the longest line drawn
    clock::time_point start_;
    clock::time_point last_;
};

}  // namespace brodix
