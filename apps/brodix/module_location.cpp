/*
 * Picks the path from which the module is to be loaded: a default found by probing two places, or
 * a caller's path made absolute.
 */
#include "module_location.h"

#include <filesystem>
#include <system_error>

#include "module_session.h"
#include "system_names.h"

#ifndef BRODIX_LIBDIR_FROM_BINDIR
#define BRODIX_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace brodix {

std::string default_module_location() {
    namespace fs = std::filesystem;
    const std::string beside = brodix1d::loader::default_module_path();
    std::error_code ec;
    // This overload does not throw; a place that cannot be examined counts as absent.
    if (fs::exists(path_of(beside), ec)) return beside;
    // With the default "../lib", a program folder /opt/x/bin gives /opt/x/bin/../lib, which the
    // return below folds to /opt/x/lib.
    const fs::path installed =
        path_of(beside).parent_path() / BRODIX_LIBDIR_FROM_BINDIR / brodix1d::loader::module_file_name();
    if (fs::exists(installed, ec)) return name_of(installed.lexically_normal());
    return beside;
}

std::string module_file_argument(const std::string &path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path_of(path), ec);
    if (!ec) return name_of(absolute);
        // Without the current folder: a name with a folder part is not searched for.
#if defined(_WIN32)
    return ".\\" + path;
#else
    return "./" + path;
#endif
}

}  // namespace brodix
