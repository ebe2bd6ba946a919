// The system's own words for a Windows error, shared by the loader and brodix.
#pragma once

#if defined(_WIN32)
#include <string>

namespace brodix1d::loader {

// The system's message for a Win32 error code ("Access is denied"), as UTF-8 without its final full stop and line
// end; empty when the system has no message for the code.
std::string windows_words(unsigned long error);

}  // namespace brodix1d::loader
#endif
