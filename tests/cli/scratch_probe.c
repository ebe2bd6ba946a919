/* Preloaded into brodix by the shared-folder tests: notes the mode that a scratch file of brodix has at the
 * moment it is renamed or removed, the last moments that anyone could open it under its own name, in the file
 * that BRODIX_TEST_SCRATCH_LOG names, one line "rename MODE" or "remove MODE" (octal) each; each name given to
 * a file that had none, "link MODE"; and each flush of a
 * folder to the disk, as a line "sync-folder 0", so that its order after the rename shows.  With
 * BRODIX_TEST_NO_UNNAMED_FILES set (not empty) it answers a request for a file without a name as a file system
 * without them does (EOPNOTSUPP). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void log_line(const char *what, unsigned mode) {
    const char *log = getenv("BRODIX_TEST_SCRATCH_LOG");
    if (log == NULL) return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[64];
    const int n = snprintf(line, sizeof line, "%s %o\n", what, mode);
    if (n > 0) (void)!write(fd, line, (size_t)n);
    close(fd);
}

static void note(const char *what, int folder, const char *name) {
    const char *base = strrchr(name, '/');
    base = base ? base + 1 : name;
    if (strncmp(base, ".brodix-", 8) != 0) return;
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    log_line(what, (unsigned)(st.st_mode & 07777));
}

#define NEXT(name, type) ((type)dlsym(RTLD_NEXT, name))

int rename(const char *from, const char *to) {
    note("rename", AT_FDCWD, from);
    return NEXT("rename", int (*)(const char *, const char *))(from, to);
}

int renameat(int from_folder, const char *from, int to_folder, const char *to) {
    note("rename", from_folder, from);
    return NEXT("renameat", int (*)(int, const char *, int, const char *))(from_folder, from, to_folder, to);
}

int renameat2(int from_folder, const char *from, int to_folder, const char *to, unsigned flags) {
    note("rename", from_folder, from);
    return NEXT("renameat2", int (*)(int, const char *, int, const char *, unsigned))(from_folder, from, to_folder, to,
                                                                                      flags);
}

int unlink(const char *name) {
    note("remove", AT_FDCWD, name);
    return NEXT("unlink", int (*)(const char *))(name);
}

int unlinkat(int folder, const char *name, int flags) {
    note("remove", folder, name);
    return NEXT("unlinkat", int (*)(int, const char *, int))(folder, name, flags);
}

int remove(const char *name) {
    note("remove", AT_FDCWD, name);
    return NEXT("remove", int (*)(const char *))(name);
}

int fsync(int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) log_line("sync-folder", 0);
    return NEXT("fsync", int (*)(int))(fd);
}

int linkat(int from_folder, const char *from, int to_folder, const char *to, int flags) {
    const int r =
        NEXT("linkat", int (*)(int, const char *, int, const char *, int))(from_folder, from, to_folder, to, flags);
    struct stat st;
    if (r == 0 && strncmp(from, "/proc/self/fd/", 14) == 0 && fstatat(to_folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        log_line("link", (unsigned)(st.st_mode & 07777));
    return r;
}

static int refuse_unnamed(int flags) {
    const char *no = getenv("BRODIX_TEST_NO_UNNAMED_FILES");
    if (no == NULL || *no == '\0' || (flags & O_TMPFILE) != O_TMPFILE) return 0;
    errno = EOPNOTSUPP;
    return 1;
}

static mode_t mode_argument(int flags, va_list ap) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(ap, unsigned) : 0;
}

int openat(int folder, const char *name, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = mode_argument(flags, ap);
    va_end(ap);
    if (refuse_unnamed(flags)) return -1;
    return NEXT("openat", int (*)(int, const char *, int, ...))(folder, name, flags, mode);
}

int openat64(int folder, const char *name, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = mode_argument(flags, ap);
    va_end(ap);
    if (refuse_unnamed(flags)) return -1;
    return NEXT("openat64", int (*)(int, const char *, int, ...))(folder, name, flags, mode);
}
