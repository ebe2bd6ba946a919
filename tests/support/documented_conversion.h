// Windows: the wide-to-narrow conversion held to what the system documents for UTF-8 (code page 65001), which wine
// does not check: no flag but the one for invalid characters, and neither a default character nor a used-default
// flag.  Tests put it at the conversion seams of the module and of brodix.
#pragma once

#include <windows.h>

namespace brodix1d::testing {

inline int documented_conversion(unsigned code_page, unsigned long flags, const wchar_t *wide, int wide_size, char *out,
                                 int out_size, const char *default_char, int *used_default) noexcept {
    if (code_page == CP_UTF8 && ((flags & ~static_cast<unsigned long>(WC_ERR_INVALID_CHARS)) != 0 ||
                                 default_char != nullptr || used_default != nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WideCharToMultiByte(code_page, flags, wide, wide_size, out, out_size, default_char, used_default);
}

}  // namespace brodix1d::testing
