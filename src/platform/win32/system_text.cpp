// Win32 backend of the code-page text: the system's own table of lead bytes (IsDBCSLeadByteEx) and its
// conversion without best fit (WideCharToMultiByte).
#include "platform/system_text.h"

#include <windows.h>

#include <climits>

namespace brodix1d::platform {

namespace {

int system_wide_to_narrow(unsigned code_page, unsigned long flags, const wchar_t *wide, int wide_size, char *out,
                          int out_size, const char *default_char, int *used_default) noexcept {
    return WideCharToMultiByte(code_page, flags, wide, wide_size, out, out_size, default_char, used_default);
}

}  // namespace

wide_to_narrow_call wide_to_narrow = system_wide_to_narrow;

bool ends_in_separator_in(unsigned code_page, const char *s) noexcept {
    if (s == nullptr) return false;
    const char *last = nullptr;
    for (const char *p = s; *p != '\0'; ++p) {
        last = p;
        if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(*p)) && p[1] != '\0') ++p;
    }
    return last != nullptr && (*last == '\\' || *last == '/') && last[1] == '\0';
}

bool ends_in_system_separator(const char *s) noexcept { return ends_in_separator_in(GetACP(), s); }

int narrow_exact(unsigned code_page, const wchar_t *wide, std::size_t n, char *out, std::size_t size) noexcept {
    if (out == nullptr || size == 0) return -2;
    out[0] = '\0';
    if (n == 0) return 0;
    if (wide == nullptr || n > INT_MAX) return -1;
    // UTF-8 holds every character and takes neither the best-fit flag nor a used-default flag (the call refuses
    // them); any other code page must report a character that it lacks rather than replace it.
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lost = FALSE;
    BOOL *lost_flag = utf8 ? nullptr : &lost;
    const int need = wide_to_narrow(code_page, flags, wide, static_cast<int>(n), nullptr, 0, nullptr, lost_flag);
    if (need <= 0 || lost) return -1;
    if (static_cast<std::size_t>(need) >= size) return -2;
    const int got = wide_to_narrow(code_page, flags, wide, static_cast<int>(n), out, need, nullptr, lost_flag);
    if (got != need || lost) {
        out[0] = '\0';
        return -1;
    }
    out[got] = '\0';
    return got;
}

}  // namespace brodix1d::platform
