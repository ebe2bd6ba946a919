// The drive form in which the module names an existing file or folder: the path itself on Windows, the drive C:
// (the root) with backslashes on POSIX systems, as the module's drive table maps it by default.
#pragma once

#include <filesystem>
#include <string>

namespace brodix1d::testing {

inline std::string drive_form(const std::filesystem::path &p) {
#if defined(_WIN32)
    return p.string();
#else
    std::string s = "C:" + std::filesystem::canonical(p).string();
    for (char &c : s)
        if (c == '/') c = '\\';
    return s;
#endif
}

}  // namespace brodix1d::testing
