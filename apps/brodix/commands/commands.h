// The commands of brodix.  Each takes the arguments after its name and returns the exit status; failures are
// thrown as usage_error or failure (errors.h).
#pragma once

#include <string>
#include <vector>

#include "session/session.h"

namespace brodix {

using arg_vector = std::vector<std::string>;

int run_crc(const arg_vector &args, const session_options &options);
int run_des(const arg_vector &args, const session_options &options);
int run_tempname(const arg_vector &args, const session_options &options);
int run_info(const arg_vector &args, const session_options &options);
int run_path(const arg_vector &args, const session_options &options);
int run_selftest(const arg_vector &args, const session_options &options);

struct command {
    const char *name;
    int (*run)(const arg_vector &, const session_options &);
    const char *summary;  // one line for the overview
    const char *help;     // the command's own help text
};

// Every command, in the order of the overview; the last entry has a null name.
extern const command commands[];

// The overview printed by "brodix --help".
extern const char *const overview_help;

}  // namespace brodix
