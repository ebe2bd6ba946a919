/*
 * Asks the module for its own file's path through a session call and returns it as text.
 */
#include "module_file.h"

#include <cstring>

namespace brodix {

std::string module_file(session &s) {
    char path[LIB_PATH_MAX + 1] = {};
    if (s.call(LIB_GROUP_MODULE, LIB_CMD_MODULE_PATH, path) != 0) s.fail("the module could not name its file (0, 2)");
    return std::string(path, strnlen(path, LIB_PATH_MAX));
}

}  // namespace brodix
