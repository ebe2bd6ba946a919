#include "text/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/text_output.h"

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

// Whether the terminal takes control sequences: not when TERM is unset, empty or "dumb".
bool terminal_has_controls() {
    const char *term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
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
    if (now - start_ < first_after || (shown_ && now - last_ < redraw_every)) return;
    last_ = now;
    shown_ = true;
    char text[256];
    if (total_ && *total_ > 0) {
        const unsigned percent = static_cast<unsigned>(done * 100 / *total_);
        std::snprintf(text, sizeof text, "brodix %s: %3u%% (%s of %s)", what_.c_str(), percent, mebibytes(done).c_str(),
                      mebibytes(*total_).c_str());
    } else {
        std::snprintf(text, sizeof text, "brodix %s: %s", what_.c_str(), mebibytes(done).c_str());
    }
    // Each line is as long as the one before or longer, so a carriage return and the new text cover it.
    width_ = std::max(width_, std::strlen(text));
    print_text(stderr, "\r%-*s", static_cast<int>(width_), text);
    std::fflush(stderr);
}

void progress_line::finish() {
    if (!shown_) return;
    shown_ = false;
    // Erased by the terminal's control sequence where it has one, else overwritten with spaces.
    if (terminal_has_controls())
        write_text(stderr, "\r\033[K");
    else
        print_text(stderr, "\r%*s\r", static_cast<int>(width_), "");
    std::fflush(stderr);
}

}  // namespace brodix
