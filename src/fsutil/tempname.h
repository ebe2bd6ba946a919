// The temporary-name commands (4, 127) and (4, 128).
#pragma once

#include <cstdint>

namespace brodix1d {

// A name that does not exist in `dir` into out (260 bytes): the full path when full is 1, else the bare
// nine-character name (TMX, two random characters, a dot, three more; see platform/unique_name.h).  Nothing is
// moved: the current drive, the current directory and the remembered directories stay as they are while it runs,
// so that other threads of the host keep working where they are.  The working directory and the directory of
// dir's drive are read only when dir is not a full path on a present drive.  Errors A0004:0127: 1 no working
// directory; 2 dir names no drive whose directory can be read; 3 dir could not be entered (checked on its path,
// with the errors of chdir_path); 4 no free name (or no random source); 5 the name cannot be written into out
// (its full path would be longer than 259 bytes).  Points 6 and 7 (coming back from dir) cannot happen any more;
// lib adds 8 and 9 (no record, no out).
std::int32_t tempname(const char *dir, char *out, std::int8_t full) noexcept;

// The same in the directory of TMP, else TEMP, else (on POSIX) TMPDIR, else the current directory (then written
// into out first).  TMP or TEMP set to an empty value counts as set; an empty TMPDIR counts as unset.
// Errors A0004:0128: 1 no working directory; 2 no name made (the directory's text longer than a path buffer
// included).
std::int32_t tempname_env(char *out, std::int8_t full) noexcept;

}  // namespace brodix1d
