// Drive letters: the current drive, making a drive current, and the directory the process keeps for a drive.
//
// On Windows these are the system's own drives.  On POSIX systems a drive table maps letters to host
// directories: C: is the root / unless the table says otherwise, and further drives come from the environment
// variable BRODIX1D_DRIVES, read once when the module is loaded.  Its syntax is a list of entries separated by
// ';', each a letter (either case), '=' and an absolute host directory, for example "D=/mnt/data;E=/srv"; an
// entry with an empty directory ("C=") removes that drive.  Every mapped drive counts as present.
#pragma once

#include <cstddef>

namespace brodix1d::platform {

inline constexpr int drive_letters = 26;

// The current drive counted from 0 for A; -1 when the current directory lies on no drive.
int current_drive() noexcept;

// Makes drive (0 for A) current, entering the directory remembered for it or, when none is, its root.  Returns
// the number of drives present, or 0 when the drive cannot be made current.
int set_current_drive(int drive) noexcept;

// Whether drive (0 for A) is present, without making anything current.
bool drive_present(int drive) noexcept;

// The current directory of drive (1 for A, 0 for the current drive) without drive and leading backslash, into
// out (size bytes).  False for a drive that is not present, when the directory with its drive does not fit in
// 256 bytes with its NUL, or when it does not fit in out.
bool drive_directory(int drive, char *out, std::size_t size) noexcept;

// Replaces the drive table with spec, in the syntax of BRODIX1D_DRIVES (null: the variable's value again), and
// forgets the remembered directories.  Returns false when an entry was malformed (the others still apply) or
// when the system's drives are its own (Windows), which leaves them as they are.
bool configure_drives(const char *spec) noexcept;

}  // namespace brodix1d::platform
