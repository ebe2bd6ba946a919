// What a file name given on the command line stands for: a descriptor of a process (read and written as a
// stream, never replaced), or a file at the end of a chain of symbolic links (which need not exist yet).
#pragma once

#include <optional>
#include <string>

namespace brodix {

// A name that stands for an open descriptor: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, /proc/PID/fd/N (also of a task), or a symbolic link, at any depth, to one of these.
struct descriptor_name {
    int fd;    // the descriptor's number
    bool own;  // a descriptor of this process: used through a copy of it, at its present position
};

// The descriptor that `path` stands for, or nullopt for any other name (always on Windows).
std::optional<descriptor_name> descriptor_named(const std::string &path);

// The name at the end of the chain of symbolic links that starts at `path`: `path` itself when it is no link,
// else the last link's target, which need not exist (a dangling link).  A link's relative target is taken
// from the link's own folder.  A chain that does not end (a loop) gives `path`.
std::string link_chain_end(const std::string &path);

}  // namespace brodix
