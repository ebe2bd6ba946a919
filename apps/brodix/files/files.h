// Files that brodix itself handles around the module's services: plain input, standard input kept in a
// scratch file for services that read files by name, and output that replaces a regular target only when
// complete and writes any other target (a device, a FIFO, a socket) in place as a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace brodix {

// Switches standard input and output to binary transfer (they carry file contents, not text).
void binary_std_streams();

#if !defined(_WIN32)
// A stream on a copy of descriptor `fd` of this process: it goes on from the descriptor's position, with its
// flags (an append stays an append).  Null with errno set when the descriptor is not open.
std::FILE *descriptor_stream(int fd, const char *mode);
#endif

// The system's reason for the last failure (strerror of errno).
std::string system_reason();

// A file opened for binary reading, or null with the system's reason for the failure in `reason` (on Windows
// the system's own words for its error).
std::FILE *open_for_reading(const std::string &path, std::string &reason);

#if defined(_WIN32)
// A binary stream over the system handle `handle` (a HANDLE), for writing or for reading, which then owns the
// handle; null with the system's error in `error` and the handle closed.
std::FILE *stream_over_handle(void *handle, bool write, unsigned long &error);

// Creates the new, empty file `path` with an access list that lets in its owner alone (protected from the
// entries its folder passes on); false with errno set when it cannot (EEXIST when the name exists).
bool create_owner_only(const std::string &path);
#endif

// Removes a file by name; errors are ignored (for cleanup).
void remove_file(const std::string &path);

// Flushes standard output; throws failure with the system's reason when anything written to it was lost.
void finish_stdout();

// What a name is when followed through symbolic links.
enum class file_kind { missing, regular, directory, other };
file_kind kind_of(const std::string &path);

// A file opened for binary reading, or standard input for "-"; throws failure naming the path.  A name that
// stands for a descriptor of this process (/dev/stdin, /dev/fd/N) reads a copy of that descriptor from where
// it stands, as "-" does.
class input_file {
public:
    explicit input_file(const std::string &path);
    input_file(const input_file &) = delete;
    input_file &operator=(const input_file &) = delete;
    ~input_file();

    std::FILE *stream() const { return stream_; }
    const std::string &name() const { return name_; }
    // The size of a regular file, else nullopt (a pipe, a device, a terminal).
    std::optional<std::uint64_t> size() const;
    // The number of names (hard links) that the file has, where the system tells it.
    std::optional<std::uint64_t> links() const;
    // Reads up to n bytes; returns the count, throws failure on a read error.
    std::size_t read(void *buf, std::size_t n);
    // Closes the file (before it is replaced: Windows replaces no file that is open).
    void close();

private:
    std::FILE *stream_ = nullptr;
    std::string name_;
    bool owned_ = false;
};

// A new file of a unique name in `dir`, removed again when the object ends, or when the process is interrupted,
// unless keep() was called.  Failures name `shown`, the file that the user asked for.  On POSIX systems the file
// is created with mode 0600 (whatever the umask), never follows a link, and is reached through an open
// descriptor of its folder from then on.  On Windows it is created with an access list that grants its owner
// alone (protected from the folder's inherited entries) unless `inherit_access` is set, for a file that becomes a
// new file of that folder and so is to have what any new file there has.
class scratch_file {
public:
#if defined(_WIN32)
    scratch_file(const std::string &dir, const std::string &shown, bool inherit_access = false);
#else
    scratch_file(const std::string &dir, const std::string &shown);
#endif
#if !defined(_WIN32)
    // A new file in the open folder `folder` (brodix keeps a copy of the descriptor), which `dir` names.  On Linux
    // it is made without a name (O_TMPFILE), created with `mode` as any new file there is (the umask or the
    // folder's default access list applied), so that nothing is left behind when the process is killed; the owner
    // gives it a name (replacing_output::commit).  Where the file system makes no unnamed files, it is a named
    // one as above (mode 0600).
    scratch_file(int folder, const std::string &dir, const std::string &shown, unsigned mode);
#endif
    scratch_file(const scratch_file &) = delete;
    scratch_file &operator=(const scratch_file &) = delete;
    ~scratch_file();

    const std::string &path() const { return path_; }
    void write(const void *buf, std::size_t n);
#if !defined(_WIN32)
    // Flushes the contents to the disk; the file stays open.  Throws failure when that fails.
    void sync();
    // The open file, its folder and its name there.
    int descriptor() const;
    int folder() const { return folder_; }
    const std::string &name() const { return name_; }  // empty for an unnamed file
    bool unnamed() const { return name_.empty(); }
#endif
    // Flushes the contents to the disk and closes the stream; throws failure when that fails.
    void close();
    void keep();
    // The stream, for its buffering.
    std::FILE *stream() const { return stream_; }

private:
    std::string path_;
    std::string shown_;
    std::FILE *stream_ = nullptr;
    int slot_ = -1;
    bool keep_ = false;
#if !defined(_WIN32)
    void create_in(const std::string &dir);
    bool create_unnamed(unsigned mode);
    int folder_ = -1;   // a descriptor of the folder, owned
    std::string name_;  // the file's name in it
#endif
};

// Copies standard input into a scratch file in the system's temporary folder.
void copy_stdin_to(scratch_file &file);

// The environment variable that names the folder of (4, 128): the first of TMP, TEMP and, on POSIX systems,
// TMPDIR that is set, as the module looks them up; nullopt when none is (the module then takes the current
// folder).
struct temp_variable {
    std::string name;
    std::string value;
};
std::optional<temp_variable> temp_folder_variable();

// The temporary folder for brodix's own scratch files: TMPDIR, else /tmp (Windows: the system's).  Throws
// failure naming the variable when it names no folder.
std::string temp_folder();

// Output for a target path.  A regular target (or one that does not exist yet) is written to a new file in the
// target's folder and renamed over the target only by commit(), so that a failure at any point leaves the
// target as it was; the new file keeps the owner, group and mode of the one it replaces where the system
// allows.  A symbolic link stays a link: the file at the end of its chain is written (created when the link
// dangles).  Any other target (a device, a FIFO, a socket, a link to one) and any name that stands for a
// descriptor (/dev/stdout, /proc/self/fd/N, a link to one) is written in place as a stream and never
// replaced.  The target "-" is standard output.
//
// On POSIX systems every name is resolved once, one folder at a time, relative to open folders (so that a name
// swapped after it was looked at changes nothing), and in a folder that others may write and only the owner of
// an entry may remove (a sticky folder writable by its group or by everyone):
// - a link is followed only when it belongs to the caller or to the folder's owner;
// - an existing target is written only when it belongs to the caller or to the folder's owner;
// - an existing target is written only when the caller could open it for writing (the system's own answer);
// - the new file has the protections of the file it replaces before anything is written to it: owner, group,
//   mode, access list and extended attributes, as far as the system lets the caller give them; where the owner
//   or the group cannot be given, the permissions that the mode (or the list) would grant them are dropped, and
//   where an attribute cannot be carried over, the target is refused before anything is written.  So the new
//   file is at no moment more readable than the file it replaces.  On Linux it has no name until the moment of
//   the replacement (a killed brodix leaves nothing behind), and the folder is flushed to the disk after it.
// A name that ends in a link of the process file system (/proc/PID/fd/N, /proc/PID/exe) is written in place as
// a stream; /proc/PID/root and /proc/PID/cwd on the way lead where the kernel leads, never where their text
// points.
//
// On Windows every name is made full by the system once (a drive-relative name is taken in the drive's current
// folder); a device name (NUL, CON, COM1, sub\..\NUL) is written in place as a stream; a link or junction is
// resolved by the system (its target opened and its final name taken), and the file at its end replaced; a
// read-only target is refused before any work; and the replacement is the system's own, which keeps the
// replaced file's access-control list, attributes and alternate data streams.
class replacing_output {
public:
    explicit replacing_output(const std::string &target);
    replacing_output(const replacing_output &) = delete;
    replacing_output &operator=(const replacing_output &) = delete;
    ~replacing_output();

    void write(const void *buf, std::size_t n);
    void commit();
    // The stream written (a scratch file's or the target's), for its buffering.
    std::FILE *stream() const { return file_ ? file_->stream() : stream_; }

private:
    std::string shown_;                           // the name that the user gave
    std::string target_;                          // the file replaced: a link's target
    std::unique_ptr<scratch_file> file_;          // null when writing a stream
    std::FILE *stream_ = nullptr;                 // standard output or the target opened in place
    bool owned_ = false;                          // stream_ is to be closed
    void open_target(const std::string &target);  // the constructor's work for a target other than "-"
    void commit_stream();                         // commit() of a stream
    void commit_file();                           // commit() of a scratch file: it replaces the target
#if !defined(_WIN32)
    int folder_ = -1;   // the target's folder, open (owned)
    std::string name_;  // the target's name in it
    int old_ = -1;      // the existing target, opened for writing (owned); -1 for a new one
    struct {            // the existing target when it was looked at
        unsigned long long dev = 0, ino = 0;
    } old_id_;
    unsigned mode_ = 0;  // the new file's protections, set before anything was written
    void protect_like_old(int fd, const struct stat &old);
    void name_new_file();
#endif
};

}  // namespace brodix
