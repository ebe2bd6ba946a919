/*
 * Asks the module for a temporary name, by one command for a given folder and by another without
 * one, and turns a nonzero result into a failure with the recorded errors.
 */
#include "temp_name.h"

#include <cstring>

#include "errors.h"

namespace brodix {

std::string temp_name(session &s, const std::optional<std::string> &dir, bool full) {
    char out[LIB_PATH_MAX] = {};
    std::int32_t rc;
    if (dir) {
        // The longest folder name accepted is LIB_PATH_MAX - 1 bytes, which leaves room for the
        // ending NUL.
        if (dir->size() >= LIB_PATH_MAX) throw failure("the folder name " + *dir + " is too long for the module");
        tempname_args args{};
        args.dir = dir->c_str();
        args.out = out;
        args.full = full ? 1 : 0;
        rc = s.call(LIB_GROUP_SERVICE, LIB_CMD_TEMPNAME, &args);
    } else {
        tempname_env_args args{};
        args.out = out;
        args.full = full ? 1 : 0;
        rc = s.call(LIB_GROUP_SERVICE, LIB_CMD_TEMPNAME_ENV, &args);
    }
    if (rc != 0)
        s.fail(dir ? "cannot make a temporary name in " + *dir : "cannot make a temporary name in the TMP/TEMP folder");
    return std::string(out, strnlen(out, sizeof out));
}

}  // namespace brodix
