#include "text/text_output.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif

namespace brodix {

#if defined(_WIN32)
namespace {

int system_console_mode(void *handle, unsigned long *mode) { return GetConsoleMode(handle, mode); }

int system_console_write(void *handle, const wchar_t *text, unsigned long size, unsigned long *written) {
    return WriteConsoleW(handle, text, size, written, nullptr);
}

}  // namespace

console_mode_call console_mode = system_console_mode;
console_write_call console_write = system_console_write;

text_sink sink_of(void *handle) {
    // Only a console has a console mode (NUL and other character devices have none).
    unsigned long mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && console_mode(handle, &mode) != 0 ? text_sink::console
                                                                                                   : text_sink::bytes;
}

namespace {

// Writes UTF-8 text to a console as characters (bytes that are no UTF-8 show as U+FFFD); false when the console
// refuses them.
bool write_console(HANDLE console, std::string_view text) {
    if (text.empty()) return true;
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return false;
    std::wstring chars(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), chars.data(), size);
    // A console takes a limited amount at once: the text goes in pieces until all of it is written.
    std::size_t at = 0;
    while (at < chars.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(chars.size() - at, 8192));
        unsigned long written = 0;
        if (console_write(console, chars.data() + at, piece, &written) == 0 || written == 0) return false;
        at += written;
    }
    return true;
}

}  // namespace
#endif

void write_text(std::FILE *stream, std::string_view text) {
#if defined(_WIN32)
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (sink_of(handle) == text_sink::console) {
        // What the stream holds goes first, so that the order stays as written.
        std::fflush(stream);
        if (write_console(handle, text)) return;
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stream);
}

void print_text(std::FILE *stream, const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(again);
    write_text(stream, text);
}

}  // namespace brodix
