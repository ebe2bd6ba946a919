/*
 * Draws one self-overwriting status line on stderr while a long job runs. The job reports its
 * running byte total to update(), which thins the redraws by time, and finish() wipes the line.
 * The destructor calls finish() too, so leaving the scope early also clears it.
 */
#include "progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace brodix {
namespace {

constexpr auto first_after = std::chrono::seconds(1);
constexpr auto redraw_every = std::chrono::milliseconds(250);

bool stderr_is_terminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

std::string mebibytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

progress_line::progress_line(std::string what, std::optional<std::uint64_t> total, bool enabled)
    : what_(std::move(what)), total_(total), enabled_(enabled && stderr_is_terminal()), start_(clock::now()) {}

progress_line::~progress_line() { finish(); }

void progress_line::update(std::uint64_t done) {
    if (!enabled_) return;
    const clock::time_point now = clock::now();
    // The first drawing waits for one second; later ones also need 250 ms since the last, so calls
    // at 1.00 s and 1.10 s draw once.
    if (now - start_ < first_after || (shown_ && now - last_ < redraw_every)) return;
    last_ = now;
    shown_ = true;
    if (total_ && *total_ > 0) {
        // Integer division rounds down: 2 of 3 bytes shows 66%.
        const unsigned percent = static_cast<unsigned>(done * 100 / *total_);
        std::fprintf(stderr, "\rbrodix %s: %3u%% (%s of %s)", what_.c_str(), percent, mebibytes(done).c_str(),
                     mebibytes(*total_).c_str());
    } else {
        std::fprintf(stderr, "\rbrodix %s: %s", what_.c_str(), mebibytes(done).c_str());
    }
    std::fflush(stderr);
}

void progress_line::finish() {
    if (!shown_) return;
    // Makes a second finish() do nothing.
    shown_ = false;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

}  // namespace brodix
