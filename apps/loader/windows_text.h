// Text from the Windows system as UTF-8: its wide-character strings and its own words for an error.  Shared by the
// loader and brodix.
#pragma once

#if defined(_WIN32)
#include <cstddef>
#include <string>

namespace brodix1d::loader {

// UTF-16 text from the system as UTF-8 (a lone surrogate becomes U+FFFD).
std::string utf8_of(const wchar_t *text, std::size_t size);

// The system's message for a Win32 error code ("Access is denied"), as UTF-8 without its final full stop and line
// end; empty when the system has no message for the code.
std::string windows_words(unsigned long error);

}  // namespace brodix1d::loader
#endif
