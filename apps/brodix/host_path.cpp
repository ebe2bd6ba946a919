/*
 * Outside Windows, cuts a drive C: prefix from a module path and turns the backslashes after it
 * into slashes.
 */
#include "host_path.h"

namespace brodix {

std::string host_path(const std::string &module_path) {
#if defined(_WIN32)
    return module_path;
#else
    const bool drive_c =
        module_path.size() >= 2 && (module_path[0] == 'C' || module_path[0] == 'c') && module_path[1] == ':';
    if (!drive_c) return module_path;
    std::string out = module_path.substr(2);
    for (char &c : out)
        if (c == '\\') c = '/';
    // A bare "C:" becomes "/", and "C:tmp" becomes "/tmp".
    if (out.empty() || out[0] != '/') out.insert(out.begin(), '/');
    return out;
#endif
}

}  // namespace brodix
