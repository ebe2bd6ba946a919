/*
 * Asks the module for its path through the session, fails on a nonzero result, and converts the
 * bounded answer with name_from_module.
 */
#include "session/module_file.h"

#include <cstring>

#include "files/system_names.h"

namespace brodix {

std::string module_file(session &s) {
    char path[BRODIX1D_LIB_PATH_MAX + 1] = {};
    if (s.call(BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_MODULE_PATH, path) != 0)
        s.fail("the module could not name its file (0, 2)");
    return name_from_module(std::string(path, strnlen(path, BRODIX1D_LIB_PATH_MAX)));
}

}  // namespace brodix
