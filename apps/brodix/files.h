// Files that brodix itself handles around the module's services: plain input, standard input kept in a
// scratch file for services that read files by name, and output that replaces its target only when complete.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace brodix {

// Switches standard input and output to binary transfer (they carry file contents, not text).
void binary_std_streams();

// A regular file opened for binary reading, or standard input for "-"; throws failure naming the path.
class input_file {
public:
    explicit input_file(const std::string &path);
    input_file(const input_file &) = delete;
    input_file &operator=(const input_file &) = delete;
    ~input_file();

    std::FILE *stream() const { return stream_; }
    const std::string &name() const { return name_; }
    // Reads up to n bytes; returns the count, throws failure on a read error.
    std::size_t read(void *buf, std::size_t n);
    // Closes the file (before it is replaced: Windows replaces no file that is open).
    void close();

private:
    std::FILE *stream_ = nullptr;
    std::string name_;
    bool owned_ = false;
};

// A new file of a unique name in `dir`, removed again when the object ends unless keep() was called.
class scratch_file {
public:
    explicit scratch_file(const std::string &dir);
    scratch_file(const scratch_file &) = delete;
    scratch_file &operator=(const scratch_file &) = delete;
    ~scratch_file();

    const std::string &path() const { return path_; }
    std::FILE *stream() const { return stream_; }
    void write(const void *buf, std::size_t n);
    // Flushes the contents to the disk and closes the stream; throws failure when that fails.
    void close();
    void keep() { keep_ = true; }

private:
    std::string path_;
    std::FILE *stream_ = nullptr;
    bool keep_ = false;
};

// Copies standard input into a scratch file in the system's temporary folder.
void copy_stdin_to(scratch_file &file);

// The system's temporary folder.
std::string temp_folder();

// Output for a target path, written to a new file in the target's folder and renamed over the target only by
// commit(), so that a failure at any point leaves the target as it was.  The target "-" is standard output.
class replacing_output {
public:
    explicit replacing_output(const std::string &target);
    void write(const void *buf, std::size_t n);
    void commit();

private:
    std::string target_;
    std::unique_ptr<scratch_file> file_;  // null when writing to standard output
};

}  // namespace brodix
