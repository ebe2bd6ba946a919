// POSIX backend: the drive table that maps drive letters to host directories, and the directory remembered for
// each drive.  Drive-form paths ("C:\work") and host paths ("/work") are turned into each other here.
#pragma once

#include <cstddef>

namespace brodix1d::platform::drive_table {

// Host root of drive d (0 for A), or null when the drive is not present.
const char *root(int d) noexcept;

// Number of drives present.
int present_count() noexcept;

// The directory remembered for drive d in drive form, or an empty text; and remembering one (ignored when it
// does not fit a path buffer).
const char *remembered(int d) noexcept;
void remember(int d, const char *drive_path) noexcept;

// The drive (0 for A) on which the absolute host path lies: the one with the longest matching root; -1 for none.
int drive_of_host(const char *host) noexcept;

// Drive form of an absolute host path into out; false when it lies on no drive or does not fit.
bool host_to_drive(const char *host, char *out, std::size_t size) noexcept;

// Host path of an absolute drive-form path ("X:\..."); false when the drive is not present or it does not fit.
bool drive_to_host(const char *drive_path, char *out, std::size_t size) noexcept;

// The process's real working directory as a host path (false when it cannot be read), and in drive form.
bool host_cwd(char *out, std::size_t size) noexcept;
bool cwd_drive_form(char *out, std::size_t size) noexcept;

// The drive of the real working directory, -1 for none.
int cwd_drive() noexcept;

// Rebuilds the table from spec (syntax of BRODIX1D_DRIVES; null: the variable); false when an entry was bad.
bool configure(const char *spec) noexcept;

}  // namespace brodix1d::platform::drive_table
