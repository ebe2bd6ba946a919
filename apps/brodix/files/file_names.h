// What a file name given on the command line stands for: a descriptor of a process (read and written as a
// stream, never replaced), and, on POSIX systems, the entry of a folder that a name for writing resolves to.
#pragma once

#include <optional>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace brodix {

// A name that stands for an open descriptor: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, /proc/PID/fd/N (also of a task), or a symbolic link, at any depth, to one of these.  Known by
// what the kernel reaches through the name (a numbered link of the process file system), never by its text.
struct descriptor_name {
    int fd;    // the descriptor's number
    bool own;  // a descriptor of this process: used through a copy of it, at its present position
};

// The descriptor that `path` stands for, or nullopt for any other name (always on Windows).
std::optional<descriptor_name> descriptor_named(const std::string &path);

// The name ends in a link of the process file system (a descriptor, /proc/PID/exe, ...): it stands for an object
// that has no folder entry to replace.  Always false on Windows.
bool ends_in_kernel_link(const std::string &path);

#if !defined(_WIN32)
// The rules of the system's link and file protections at their strictest, whatever their setting.  A shared
// folder is one where others may create entries but only an entry's owner (or the folder's) may remove it: a
// sticky folder writable by everyone (for links) or by its group or everyone (for files).  There a link is
// followed, and an existing file written, only when it belongs to the caller or to the folder's owner.
bool may_follow_link(const struct stat &folder, const struct stat &link);
bool may_write_existing(const struct stat &folder, const struct stat &file);

// The entry of an open folder that a name given for writing stands for: each folder on the way is opened from
// the one before without following a link (O_NOFOLLOW), and each link on the way, the name's own included, is
// read through its folder (readlinkat) and followed only where may_follow_link() allows.  A name looked at is
// thus the name used, whatever is swapped afterwards.
//
// A link of the process file system (/proc/PID/root, /proc/PID/cwd, /proc/PID/fd/N, ...) leads to an object,
// which its text need not name (another mount namespace, a file since renamed or removed, a pipe): it is
// followed as the kernel follows it, by opening it through its folder, and the walk goes on from the folder so
// opened.  A name that ends in such a link (kernel_link) stands for the object itself, which has no folder entry
// that could be replaced.
struct folder_entry {
    int folder = -1;  // the entry's folder, open; the caller closes it
    struct stat folder_info {};
    std::string name;  // the entry's name in the folder (no slash)
    bool exists = false;
    struct stat info {};       // the entry itself (never a link), when it exists; else the object of a kernel link
    bool kernel_link = false;  // the name ends in a link of the process file system (it exists)
    std::optional<descriptor_name> descriptor;  // that link is a descriptor (a numbered link of an fd folder)
};

// Throws failure "cannot write `shown`: ..." for a link refused, a loop, a folder on the way that is missing or
// cannot be searched, and a name that stands for a folder.
folder_entry resolve_for_writing(const std::string &path, const std::string &shown);
#endif

}  // namespace brodix
