// POSIX backend of the code-page text: a name is its bytes, and a separator is the byte of one.
#include "platform/system_text.h"

#include <cstring>

namespace brodix1d::platform {

bool ends_in_system_separator(const char *s) noexcept {
    if (s == nullptr) return false;
    const std::size_t n = std::strlen(s);
    return n > 0 && (s[n - 1] == '\\' || s[n - 1] == '/');
}

}  // namespace brodix1d::platform
