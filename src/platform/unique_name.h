// Names that do not exist yet in a directory and that nobody else can foresee.
//
// The last six characters of a template, which must be six X, are replaced by five characters from the system's
// random source with a dot as the third of the six: "TMXXXXXXX" becomes, for example, "TMXk3.v0q".  Each varying
// character stands for five bits as 0 to 9 and a to v, so that a directory can hold 2^25 such names.  A name
// made from something another process can know (its process number, a clock) could be taken, or planted as a
// link, by another user before the caller creates it; random characters cannot be foreseen.
//
// Candidates are tried in an order drawn from the random source anew for every call: a random first name, then
// a random odd step through all 2^25 names, so that every name is tried once and only a directory that holds
// all of them runs out.
#pragma once

#include <cstdint>

namespace brodix1d::platform {

// The number of different names: five characters of five bits.
inline constexpr std::uint32_t unique_name_count = std::uint32_t{1} << 25;

// Writes the name of value (below unique_name_count) over the last six characters of templ: the five groups of
// five bits, least significant first, with a dot after the second.
void unique_candidate(char *templ, std::uint32_t value) noexcept;

// Whether a name is free in a directory.  `unknown`: the directory cannot be looked into at all (it cannot be
// opened, or the path does not fit), so that no other candidate would fare better.
enum class name_state { free, taken, unknown };

// Replaces the six X at the end of templ with a candidate that is free in the directory dir (null: the current
// directory; the process's current directory is never changed).  -1, leaving templ as it was, when templ does
// not end in six X, when the random source fails, when the directory cannot be looked into, or when every name
// exists.
std::int32_t make_unique_name(char *templ, const char *dir = nullptr) noexcept;

// The same with the look-up of a name given: the seam through which a test stands for a directory that holds
// every name.
using name_lookup = name_state (*)(const char *name, const char *dir, void *context) noexcept;
std::int32_t make_unique_name(char *templ, const char *dir, name_lookup lookup, void *context) noexcept;

// What the operation rests on, from the system: whether a name exists in the directory dir (null: the current
// one).  A name that is not plainly absent counts as taken (a dangling link included: a file of that name could
// not be created).
name_state look_up_name(const char *name, const char *dir = nullptr) noexcept;

}  // namespace brodix1d::platform
