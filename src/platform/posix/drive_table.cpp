/*
 * Keeps one table of 26-letter drive roots and remembered directories, and translates paths in
 * both directions through it. The table is filled from the environment while static objects are
 * constructed, and configure can rebuild it later. Going to a host path looks the root up by
 * letter; going to drive form picks the drive whose root claims the path best. The working
 * directory is read from the system on each call and is not cached here.
 */
#include "platform/posix/drive_table.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "platform/drives.h"
#include "platform/path_parts.h"
#include "platform/shift_jis.h"

namespace brodix1d::platform::drive_table {
namespace {

constexpr const char *variable = "BRODIX1D_DRIVES";

struct entry {
    char root[PATH_MAX];        // empty: not present
    char remembered[path_max];  // drive form, empty: none
};

entry g_drives[drive_letters];

int letter_index(char c) noexcept {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

// Sets the root of drive d from text[0, n): absolute, without trailing slashes, resolved when it exists.
bool set_root(int d, const char *text, std::size_t n) noexcept {
    entry &e = g_drives[d];
    // A remembered directory was reached under the old root, so it goes even when the new root is
    // then refused.
    e.remembered[0] = '\0';
    if (n == 0) {
        e.root[0] = '\0';
        return true;
    }
    // A refused text leaves the previous root in place.
    if (text[0] != '/' || n >= sizeof e.root) return false;
    char given[PATH_MAX];
    std::memcpy(given, text, n);
    given[n] = '\0';
    char resolved[PATH_MAX];
    // Resolving symbolic links lets the root match what getcwd reports. A directory that does not
    // exist yet keeps the spelling given.
    const char *use = realpath(given, resolved) != nullptr ? resolved : given;
    std::size_t len = std::strlen(use);
    while (len > 1 && use[len - 1] == '/') --len;
    std::memcpy(e.root, use, len);
    e.root[len] = '\0';
    return true;
}

// Read once when the module (or a program linking the library) is loaded.
struct loader {
    // g_drives has static storage and is already zeroed here. The result is dropped, so a bad
    // entry does not stop the load.
    loader() noexcept { configure(nullptr); }
} g_loader;

}  // namespace

bool configure(const char *spec) noexcept {
    if (spec == nullptr) spec = getenv(variable);
    for (entry &e : g_drives) e.root[0] = e.remembered[0] = '\0';
    // C covers the whole host tree unless the spec gives it another root or removes it with "C=".
    std::strcpy(g_drives['C' - 'A'].root, "/");
    if (spec == nullptr) return true;
    bool ok = true;
    const char *p = spec;
    while (*p != '\0') {
        const char *end = std::strchr(p, ';');
        if (end == nullptr) end = p + std::strlen(p);
        if (end != p) {
            const int d = letter_index(p[0]);
            // "D=/srv/d" calls set_root(3, "/srv/d", 6), and "D=" passes length 0, which removes
            // the drive. A bad entry only clears ok; the entries after it are still applied.
            if (d < 0 || end - p < 2 || p[1] != '=' || !set_root(d, p + 2, static_cast<std::size_t>(end - p - 2)))
                ok = false;
        }
        p = *end == ';' ? end + 1 : end;
    }
    return ok;
}

// The pointer leads into the table, so a later configure changes the text behind it.
const char *root(int d) noexcept {
    if (d < 0 || d >= drive_letters || g_drives[d].root[0] == '\0') return nullptr;
    return g_drives[d].root;
}

int present_count() noexcept {
    int n = 0;
    for (const entry &e : g_drives)
        if (e.root[0] != '\0') ++n;
    return n;
}

const char *remembered(int d) noexcept { return d >= 0 && d < drive_letters ? g_drives[d].remembered : ""; }

void remember(int d, const char *drive_path) noexcept {
    if (d < 0 || d >= drive_letters || drive_path == nullptr) return;
    const std::size_t n = std::strlen(drive_path);
    // A directory that is too long leaves the earlier one remembered.
    if (n >= path_max) return;
    std::memcpy(g_drives[d].remembered, drive_path, n + 1);
}

int drive_of_host(const char *host) noexcept {
    if (host == nullptr || host[0] != '/') return -1;
    int best = -1;
    std::size_t best_len = 0;
    for (int d = 0; d < drive_letters; ++d) {
        const char *r = root(d);
        if (r == nullptr) continue;
        // The root / matches every absolute path, with the weakest claim.
        std::size_t len = std::strlen(r);
        // The byte after the root must end a component, so that root "/srv/a" does not claim
        // "/srv/ab".
        const bool match = len == 1 || (std::strncmp(host, r, len) == 0 && (host[len] == '\0' || host[len] == '/'));
        if (len == 1) len = 0;
        // With C at "/" and D at "/srv", "/srv/x" first selects C with length 0, then D with
        // length 4. Equal roots stay with the lower letter, because the comparison is strict.
        if (match && (best < 0 || len > best_len)) {
            best = d;
            best_len = len;
        }
    }
    return best;
}

bool host_to_drive(const char *host, char *out, std::size_t size) noexcept {
    const int d = drive_of_host(host);
    if (d < 0) return false;
    const std::size_t root_len = std::strlen(g_drives[d].root);
    // Root "/" is itself the leading slash, which the loop below strips.
    const char *rest = root_len == 1 ? host : host + root_len;
    while (*rest == '/') ++rest;
    const std::size_t n = std::strlen(rest);
    // Three bytes for "X:\" and one for the NUL come on top of rest.
    if (n + 3 >= size) return false;
    out[0] = static_cast<char>('A' + d);
    out[1] = ':';
    out[2] = '\\';
    // A slash is never the second byte of a Shift-JIS character, so this can go byte by byte; i ==
    // n copies the NUL.
    for (std::size_t i = 0; i <= n; ++i) out[3 + i] = rest[i] == '/' ? '\\' : rest[i];
    return true;
}

bool drive_to_host(const char *drive_path, char *out, std::size_t size) noexcept {
    if (drive_path == nullptr || drive_path[0] == '\0' || drive_path[1] != ':') return false;
    // A character that is no letter gives -1, for which root returns null.
    const char *r = root(letter_index(drive_path[0]));
    if (r == nullptr) return false;
    const char *rest = drive_path + 2;
    while (is_separator(*rest)) ++rest;
    std::size_t len = std::strlen(r);
    if (len >= size) return false;
    std::memcpy(out, r, len);
    // Root "/" needs no joining slash, and for "D:\" the bare root is the result.
    if (*rest != '\0' && len > 1) {
        if (len + 1 >= size) return false;
        out[len++] = '/';
    }
    for (const char *p = rest; *p != '\0';) {
        const std::size_t n = char_size(p);
        if (len + n >= size) return false;
        // Only a single-byte backslash is a separator; a double-byte character with 0x5C as its
        // second byte is copied whole.
        if (n == 1 && *p == '\\')
            out[len++] = '/';
        else
            for (std::size_t i = 0; i < n; ++i) out[len++] = p[i];
        p += n;
    }
    out[len] = '\0';
    return true;
}

bool host_cwd(char *out, std::size_t size) noexcept { return getcwd(out, size) != nullptr; }

bool cwd_drive_form(char *out, std::size_t size) noexcept {
    char host[PATH_MAX];
    return host_cwd(host, sizeof host) && host_to_drive(host, out, size);
}

int cwd_drive() noexcept {
    char host[PATH_MAX];
    return host_cwd(host, sizeof host) ? drive_of_host(host) : -1;
}

}  // namespace brodix1d::platform::drive_table
