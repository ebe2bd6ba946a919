// Files that brodix itself handles around the module's services: plain input, standard input kept in a
// scratch file for services that read files by name, and output that replaces a regular target only when
// complete and writes any other target (a device, a FIFO, a socket) in place as a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace brodix {

// Switches standard input and output to binary transfer (they carry file contents, not text).
void binary_std_streams();

// The system's reason for the last failure (strerror of errno).
std::string system_reason();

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
// unless keep() was called.  Failures name `shown`, the file that the user asked for.
class scratch_file {
public:
    scratch_file(const std::string &dir, const std::string &shown);
    scratch_file(const scratch_file &) = delete;
    scratch_file &operator=(const scratch_file &) = delete;
    ~scratch_file();

    const std::string &path() const { return path_; }
    void write(const void *buf, std::size_t n);
    // Before close(): gives the file the owner, group and mode of `original` where the system allows (POSIX),
    // or the permissions of a new file when `original` does not exist.
    void take_attributes_of(const std::string &original);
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
    std::string shown_;                   // the name that the user gave
    std::string target_;                  // the file replaced: a link's target
    std::unique_ptr<scratch_file> file_;  // null when writing a stream
    std::FILE *stream_ = nullptr;         // standard output or the target opened in place
    bool owned_ = false;                  // stream_ is to be closed
};

}  // namespace brodix
