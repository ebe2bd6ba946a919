// Temporary names through (4, 127) and (4, 128).
#pragma once

#include <optional>
#include <string>

#include "files/files.h"
#include "session/session.h"

namespace brodix {

// A name that does not exist yet in `dir` (4, 127), or, without dir, in the folder of temp_folder_variable()
// (4, 128); bare or as the full path in the module's form.  Throws failure, with the recorded errors and the
// variable that named the folder, when the module refuses.
std::string temp_name(session &s, const std::optional<std::string> &dir, bool full);

// Makes a temporary name as temp_name() does and creates the file, exclusively and readable and writable by the
// owner only; when another process takes the name first, the next name is tried.  Throws failure when no file
// can be created.
struct created_temp_file {
    std::string path;   // the file created, as a path of this system
    std::string shown;  // its name as temp_name() gives it
};
created_temp_file create_temp_file(session &s, const std::optional<std::string> &dir, bool full);

}  // namespace brodix
