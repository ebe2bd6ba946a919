// Paths that the module hands out, shown as paths of the host system.
#pragma once

#include <string>

namespace brodix {

// The environment variable that maps the module's further drive letters to host folders on POSIX systems:
// entries "L=/folder" separated by ';' (an empty folder removes the drive); drive C: is the root / unless an
// entry says otherwise.  The module reads it when it is loaded; brodix reads the same value.
inline constexpr const char *drives_variable = "BRODIX1D_DRIVES";

// On Windows the text unchanged.  Elsewhere the module speaks in drive form: "C:\tmp\TMX0abc.def" becomes
// "/tmp/TMX0abc.def", and with D=/mnt/data in BRODIX1D_DRIVES "D:\x" becomes "/mnt/data/x".  A text that is not
// in drive form, or whose drive is not mapped, is shown unchanged.
std::string host_path(const std::string &module_path);

// The host folder of a drive letter by the table above, or an empty text when the letter is not mapped.
std::string drive_root(char letter, const char *table);

}  // namespace brodix
