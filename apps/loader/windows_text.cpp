/*
 * Converts wide strings to UTF-8 in two passes, one to measure and one to fill; system error
 * messages are fetched, trimmed and sent through the same conversion.
 */
#include "windows_text.h"

#if defined(_WIN32)
#include <windows.h>

namespace brodix1d::loader {

std::string utf8_of(const wchar_t *text, std::size_t size) {
    if (size == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), out.data(), n, nullptr, nullptr);
    return out;
}

std::string windows_words(unsigned long error) {
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address in text, hence the cast and
    // LocalFree. IGNORE_INSERTS leaves %1 and the like unexpanded, as no arguments are passed.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring words = n != 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) LocalFree(text);
    // "Access is denied. " loses its space, then its full stop.
    while (!words.empty() &&
           (words.back() == L' ' || words.back() == L'.' || words.back() == L'\r' || words.back() == L'\n'))
        words.pop_back();
    return utf8_of(words.data(), words.size());
}

}  // namespace brodix1d::loader
#endif
