// Runs a program as another user (a user and group number that need not exist in the system's lists), with
// standard input from an open descriptor, a working folder, HOME and extra environment variables of its own, and
// a guard that ends it with SIGALRM should it never end by itself (so that a fault shows as a failed test, not a
// test run that hangs).
#pragma once

#if !defined(_WIN32)
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_brodix.h"

namespace brodix_cli {

struct run_as_options {
    std::optional<uid_t> uid;                              // nullopt: the caller's own user, group and groups
    std::string home;                                      // HOME and the working folder (empty: the caller's)
    int in_fd = -1;                                        // standard input (-1: /dev/null)
    std::vector<std::pair<std::string, std::string>> env;  // set in the child only
    unsigned guard_seconds = 120;                          // the hang guard
};

// Runs argv[0] with the arguments argv[1..]; the user's group is the number of the user, and the user has no
// other groups.
run_result run_as(const std::vector<std::string> &argv, const run_as_options &options);

// Starts it without waiting; standard output and error go to /dev/null.
pid_t start_as(const std::vector<std::string> &argv, const run_as_options &options);

// The size of the new file that the running brodix `pid` writes in `folder` (a scratch file of its own name, or
// a file without a name, as its open descriptors show it), or nullopt while it has none.  Needs the right to
// look at the process's descriptors (root, for a brodix that keeps its memory out of core dumps).
std::optional<std::uintmax_t> new_file_size(pid_t pid, const std::filesystem::path &folder);

}  // namespace brodix_cli
#endif
