// The temporary-name commands (4, 127) and (4, 128).
#pragma once

#include <cstdint>

namespace brodix1d {

// A name that does not exist in `dir` into out (260 bytes): the full path when full is 1, else the bare
// nine-character name (TMX, a candidate character, a process-number character, a dot, three more).  The current
// drive, the current directory and the remembered directory of dir's drive are as before when it returns, also
// after a failure.  Errors A0004:0127: 1 no working directory; 2 dir names no drive whose directory can be read;
// 3 dir cannot be entered; 4 every candidate exists; 5 the name cannot be written into out; 6 the working
// directory cannot be entered again; 7 the directory of dir's drive cannot be put back.
std::int32_t tempname(const char *dir, char *out, std::int8_t full) noexcept;

// The same in the directory of TMP, else TEMP, else (on POSIX) TMPDIR, else the current directory (then written
// into out first).  TMP or TEMP set to an empty value counts as set; an empty TMPDIR counts as unset.
// Errors A0004:0128: 1 no working directory; 2 no name made (the directory's text longer than a path buffer
// included).
std::int32_t tempname_env(char *out, std::int8_t full) noexcept;

}  // namespace brodix1d
