// The other end of a FIFO, on a thread of its own, as the program at the other end of a pipe would be: a reader
// that takes everything until the end, or a writer that writes a text and closes.
#pragma once

#if !defined(_WIN32)
#include <filesystem>
#include <string>
#include <thread>

namespace brodix_cli {

class fifo_reader {
public:
    explicit fifo_reader(const std::filesystem::path &fifo);
    fifo_reader(const fifo_reader &) = delete;
    fifo_reader &operator=(const fifo_reader &) = delete;
    ~fifo_reader();
    // Waits for the end of the data and returns it.
    std::string take();

private:
    std::string got_;
    std::thread thread_;
};

class fifo_writer {
public:
    fifo_writer(const std::filesystem::path &fifo, std::string data);
    fifo_writer(const fifo_writer &) = delete;
    fifo_writer &operator=(const fifo_writer &) = delete;
    ~fifo_writer();
    // Waits until everything is written (or the reader went away) and the FIFO is closed.
    void join();

private:
    std::string data_;
    std::thread thread_;
};

}  // namespace brodix_cli
#endif
