// POSIX backend of the environment lookup: the variables are searched by name, an exact match first and then
// one that differs only in letter case.
#include "platform/environment.h"

#include <cstring>

extern char **environ;

namespace brodix1d::platform {
namespace {

char fold(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of entry "NAME=value" when its name is name (case-folded or not), else null.
const char *value_of(const char *entry, const char *name, bool fold_case) noexcept {
    const char *e = entry;
    const char *n = name;
    for (; *n != '\0'; ++e, ++n) {
        if (*e == '\0' || *e == '=') return nullptr;
        if (fold_case ? fold(*e) != fold(*n) : *e != *n) return nullptr;
    }
    return *e == '=' ? e + 1 : nullptr;
}

}  // namespace

std::int32_t environment_value(const char *name, char *out, std::size_t size) noexcept {
    if (name == nullptr || name[0] == '\0' || environ == nullptr) return -1;
    const char *value = nullptr;
    for (int pass = 0; pass < 2 && value == nullptr; ++pass)
        for (char **e = environ; *e != nullptr && value == nullptr; ++e) value = value_of(*e, name, pass == 1);
    if (value == nullptr) return -1;
    const std::size_t n = std::strlen(value);
    if (out != nullptr && n < size) std::memcpy(out, value, n + 1);
    return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

}  // namespace brodix1d::platform
