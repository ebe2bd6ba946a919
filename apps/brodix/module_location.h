// Where brodix finds the module when no --module option names it.
#pragma once

#include <string>

namespace brodix {

// The module beside the brodix program (the build tree, a Windows installation); failing that, the module in
// the library folder of an installation (<prefix>/lib beside <prefix>/bin).  Returns the first that exists,
// or the one beside the program when neither does (so the error names the expected place).
std::string default_module_location();

// The file that --module names, as a path the system's loader takes as a file: a bare name ("libbrodix1d.so")
// would send the loader searching its library folders, so it is taken from the current folder, as every other
// file argument is.  The path is made absolute.
std::string module_file_argument(const std::string &path);

}  // namespace brodix
