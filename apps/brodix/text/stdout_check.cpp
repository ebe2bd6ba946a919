/*
 * Turns a failed write to standard output into a failure; errno is copied before ferror runs, and
 * flush_stdout clears it so that no stale reason is reported.
 */
#include "text/stdout_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "errors.h"

namespace brodix {

void check_stdout() {
    const int error = errno;
    if (std::ferror(stdout) == 0) return;
    throw failure(std::string("cannot write standard output: ") +
                  (error != 0 ? std::strerror(error) : "an earlier write failed"));
}

void flush_stdout() {
    errno = 0;
    std::fflush(stdout);
    check_stdout();
}

}  // namespace brodix
