// Paths that the module hands out, shown as paths of the host system.
#pragma once

#include <string>

namespace brodix {

// On Windows the text unchanged.  Elsewhere the module speaks in drive form with drive C: mapped to the root
// "/": "C:\tmp\TMX0abc.def" becomes "/tmp/TMX0abc.def".  Other drive letters are shown unchanged, in drive
// form.
std::string host_path(const std::string &module_path);

}  // namespace brodix
