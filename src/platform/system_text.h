// Names in the system's narrow code page, as the system reads them: where a separator stands, and wide text made
// narrow only where every character keeps its own form.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

// True when the last character of `s`, read in the system's code page, is a backslash or a slash.  In a
// double-byte code page (Shift-JIS, the Chinese and Korean ones) the second byte of a character can be the byte of
// a backslash, and is no separator; on POSIX systems a name is its bytes, and no character of their encoding holds
// a separator byte.
bool ends_in_system_separator(const char *s) noexcept;

#if defined(_WIN32)
// The same for text in the code page `code_page` (a Windows code page number).
bool ends_in_separator_in(unsigned code_page, const char *s) noexcept;

// `n` wide characters of `wide` in the code page `code_page`, into `out` (`size` bytes, with its NUL).  Returns the
// length; -1 when a character has no form of its own there (a best fit or the default character would name
// another file), -2 when it does not fit.  For UTF-8 (65001), where nothing is lost, only text that is no UTF-16
// (a lone surrogate) fails.
int narrow_exact(unsigned code_page, const wchar_t *wide, std::size_t n, char *out, std::size_t size) noexcept;

// The system's conversion that narrow_exact() calls (WideCharToMultiByte's arguments and result).  Tests put
// another function here to hold the conversion to what the system documents for a code page.
using wide_to_narrow_call = int (*)(unsigned code_page, unsigned long flags, const wchar_t *wide, int wide_size,
                                    char *out, int out_size, const char *default_char, int *used_default) noexcept;
extern wide_to_narrow_call wide_to_narrow;
#endif

}  // namespace brodix1d::platform
