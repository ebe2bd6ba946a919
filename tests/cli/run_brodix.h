// Runs the built brodix program as a child process with files for its standard streams, the way a user's shell
// would, and hands back its exit status and output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brodix_cli {

// Where the child's standard streams go instead of the files of run_program (an empty path: that file).  A
// device, a FIFO or any other name may stand for them; standard output is then not captured.
struct stdio_paths {
    std::string in;
    std::string out;
};

struct run_result {
    int status = -1;  // the exit status
    std::string out;  // standard output
    std::string err;  // standard error
};

// The brodix program beside this test program.
std::string brodix_program();

// Runs argv[0] with the arguments argv[1..]; `input` is written to its standard input.
run_result run_program(const std::vector<std::string> &argv, const std::string &input = {},
                       const stdio_paths &paths = {});

// Runs brodix with the arguments.
run_result run_brodix(const std::vector<std::string> &args, const std::string &input = {},
                      const stdio_paths &paths = {});

#if !defined(_WIN32)
// Runs brodix with open descriptors of the caller as its standard input and output (a socket, a file opened for
// appending, ...); -1 gives it /dev/null as input, or a file whose contents become `out`.
run_result run_brodix_on(const std::vector<std::string> &args, int in_fd, int out_fd);
#endif

// Sets (or, with nullopt, removes) an environment variable for the life of the object; children inherit it.
class scoped_env {
public:
    scoped_env(std::string name, const std::optional<std::string> &value);
    scoped_env(const scoped_env &) = delete;
    scoped_env &operator=(const scoped_env &) = delete;
    ~scoped_env();

private:
    static void set(const std::string &name, const std::optional<std::string> &value);
    std::string name_;
    std::optional<std::string> old_;
};

// Makes `dir` the working directory for the life of the object; children start there.
class scoped_cwd {
public:
    explicit scoped_cwd(const std::filesystem::path &dir);
    scoped_cwd(const scoped_cwd &) = delete;
    scoped_cwd &operator=(const scoped_cwd &) = delete;
    ~scoped_cwd();

private:
    std::filesystem::path old_;
};

// The system's words for a file that does not exist, as brodix reports them: strerror(ENOENT), on Windows the
// system's message for ERROR_FILE_NOT_FOUND.
std::string missing_file_words();

// Number of lines in a text (a final line without a line end counts).
int line_count(const std::string &text);

}  // namespace brodix_cli
