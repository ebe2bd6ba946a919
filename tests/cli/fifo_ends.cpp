/*
 * Each constructor starts a thread that opens the FIFO itself, so the caller does not block while
 * open waits for the other end. The destructors join through take() and join(), so the thread
 * never outlives the members it uses.
 */
#include "fifo_ends.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace brodix_cli {

fifo_reader::fifo_reader(const std::filesystem::path &fifo)
    : thread_([this, fifo] {
          const int fd = ::open(fifo.c_str(), O_RDONLY);
          if (fd < 0) return;
          char buf[65536];
          // Ends at 0, once every writer has closed, or at an error, which keeps what came before
          // it.
          for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got_.append(buf, static_cast<std::size_t>(n));
          ::close(fd);
      }) {}

fifo_reader::~fifo_reader() { take(); }

std::string fifo_reader::take() {
    if (thread_.joinable()) thread_.join();
    // Read only after the join, so got_ needs no lock; a second call returns the same text.
    return got_;
}

// data_ is declared before thread_, so it is complete when the thread starts.
fifo_writer::fifo_writer(const std::filesystem::path &fifo, std::string data)
    : data_(std::move(data)), thread_([this, fifo] {
          // A reader that stops early makes the write fail, not the test program end.
          sigset_t pipe_signal;
          sigemptyset(&pipe_signal);
          sigaddset(&pipe_signal, SIGPIPE);
          // Blocks the signal in this thread alone; write then returns -1.
          pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
          const int fd = ::open(fifo.c_str(), O_WRONLY);
          if (fd < 0) return;
          for (std::size_t done = 0; done < data_.size();) {
              // A write may take only part: after 65536 of 100000 bytes, the next starts at 65536
              // with 34464 left.
              const ssize_t n = ::write(fd, data_.data() + done, data_.size() - done);
              if (n <= 0) break;
              done += static_cast<std::size_t>(n);
          }
          ::close(fd);
      }) {}

fifo_writer::~fifo_writer() { join(); }

void fifo_writer::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace brodix_cli
#endif
