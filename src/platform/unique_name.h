// Names that do not exist yet in the current directory.
//
// The last six characters of a template, which must be six X, are replaced by: a candidate character tried in
// the order 0, a, b, ..., z; one character of the process number; a dot; and three more characters of the
// process number.  The four process-number characters encode its low 20 bits in groups of five bits, least
// significant group first, each as 0 to 9 and a to v.  The first candidate that names nothing is taken.
#pragma once

#include <cstdint>

namespace brodix1d::platform {

inline constexpr int unique_candidates = 27;

// Writes candidate `index` (0 to 26) for process number pid over the last six characters of templ.
void unique_candidate(char *templ, std::uint32_t pid, int index) noexcept;

// Replaces the six X at the end of templ with the first candidate that is free in the directory dir (null: the
// current directory; the process's current directory is never changed).  -1, leaving templ as it was, when templ
// does not end in six X or when all candidates exist.
std::int32_t make_unique_name(char *templ, const char *dir = nullptr) noexcept;

// What the operation rests on, from the system: the process number, and whether a name exists in the directory
// dir (null: the current one; anything that is not plainly absent counts as existing, a directory that cannot
// be named included).
std::uint32_t process_number() noexcept;
bool name_exists(const char *name, const char *dir = nullptr) noexcept;

}  // namespace brodix1d::platform
