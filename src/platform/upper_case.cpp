/*
 * Rewrites a NUL-terminated text in place, one byte at a time; null does nothing.
 */
#include "platform/upper_case.h"

namespace brodix1d::platform {

void upper_case(char *text) noexcept {
    if (text == nullptr) return;
    for (char *p = text; *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

}  // namespace brodix1d::platform
