// Where brodix finds the module when no --module option names it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brodix {

// The places looked at, in order: the module beside the brodix program (the build tree, a Windows
// installation) and, on POSIX systems, the module in the library folder of an installation (<prefix>/lib beside
// <prefix>/bin).
std::vector<std::string> default_module_places();

// The first of default_module_places() that exists, or nullopt when none does.
std::optional<std::string> default_module_location();

// The file that --module names, as a path the system's loader takes as a file: a bare name ("libbrodix1d.so")
// would send the loader searching its library folders, so it is taken from the current folder, as every other
// file argument is.  The path is made absolute.
std::string module_file_argument(const std::string &path);

}  // namespace brodix
