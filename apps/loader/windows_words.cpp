/*
 * Asks the system for an error's message in UTF-16, copies it, frees the system's buffer, trims
 * the end and converts the rest to UTF-8.
 */
#include "windows_words.h"

#if defined(_WIN32)
#include <windows.h>

namespace brodix1d::loader {

std::string windows_words(unsigned long error) {
    wchar_t *text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring words = n != 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) LocalFree(text);
    // Trimming comes before measuring, so the byte count below covers just the words kept.
    while (!words.empty() &&
           (words.back() == L' ' || words.back() == L'.' || words.back() == L'\r' || words.back() == L'\n'))
        words.pop_back();
    if (words.empty()) return {};
    const int size = static_cast<int>(words.size());
    // This first pass returns the bytes needed, which can exceed the UTF-16 count: "é" is one unit
    // but two bytes. A failed measurement yields an empty string.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, words.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, words.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

}  // namespace brodix1d::loader
#endif
