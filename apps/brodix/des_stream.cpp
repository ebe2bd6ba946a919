#include "des_stream.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "interrupt_cleanup.h"
#include "wipe.h"

namespace brodix {
namespace {

// The ring and its three positions.  Chunk number k lives in slot k % des_chunk_count; the thread that moves
// a position owns the chunks between it and the position before:
//   written <= ciphered <= read <= written + des_chunk_count.
// The I/O thread fills chunks [.., read) and writes chunks [.., written); this thread ciphers [.., ciphered).
class chunk_ring {
public:
    chunk_ring(input_file &in, replacing_output &out)
        : in_(in),
          out_(out),
          slots_(des_chunk_count, std::vector<std::uint8_t>(des_chunk_size)),
          sizes_(des_chunk_count, 0) {
        // The I/O thread leaves interrupts to this thread, which makes the scratch files and registers them; only
        // the signals of its own writes reach it.
        const interrupts_held held;
        io_ = std::thread([this] {
            let_own_write_signals_through();
            io_loop();
        });
    }
    chunk_ring(const chunk_ring &) = delete;
    chunk_ring &operator=(const chunk_ring &) = delete;
    ~chunk_ring() {
        {
            const std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        io_.join();
        // The chunks held plaintext (the input of an encryption, the output of a decryption).
        for (std::vector<std::uint8_t> &chunk : slots_) wipe(chunk.data(), chunk.size());
    }

    // The next chunk to cipher, with its size; nullptr at the end of the input.  Throws the I/O thread's failure.
    std::uint8_t *next(std::size_t &n) {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return error_ || read_ > ciphered_ || eof_; });
        if (error_) std::rethrow_exception(error_);
        if (read_ == ciphered_) return nullptr;
        n = sizes_[ciphered_ % des_chunk_count];
        return slots_[ciphered_ % des_chunk_count].data();
    }

    // The chunk from next() is ciphered: hand it to the writer.
    void ciphered() {
        {
            const std::lock_guard<std::mutex> lock(m_);
            ++ciphered_;
        }
        cv_.notify_all();
    }

    // Waits until every ciphered chunk is written; throws the I/O thread's failure.
    void drain() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return error_ || written_ == ciphered_; });
        if (error_) std::rethrow_exception(error_);
    }

private:
    void io_loop() {
        std::unique_lock<std::mutex> lock(m_);
        try {
            for (;;) {
                cv_.wait(lock, [this] { return stop_ || ciphered_ > written_ || can_read(); });
                if (stop_) return;
                // Reading first while the cipher waits for data (or nothing waits to be written), else writing.
                if (can_read() && (read_ == ciphered_ || ciphered_ == written_)) {
                    const std::size_t slot = read_ % des_chunk_count;
                    lock.unlock();
                    const std::size_t n = in_.read(slots_[slot].data(), des_chunk_size);
                    lock.lock();
                    sizes_[slot] = n;
                    if (n > 0) ++read_;
                    if (n < des_chunk_size) eof_ = true;
                } else {
                    const std::size_t slot = written_ % des_chunk_count;
                    lock.unlock();
                    out_.write(slots_[slot].data(), sizes_[slot]);
                    lock.lock();
                    ++written_;
                }
                cv_.notify_all();
            }
        } catch (...) {
            if (!lock.owns_lock()) lock.lock();
            error_ = std::current_exception();
            cv_.notify_all();
        }
    }

    bool can_read() const { return !eof_ && read_ < written_ + des_chunk_count; }

    input_file &in_;
    replacing_output &out_;
    std::vector<std::vector<std::uint8_t>> slots_;
    std::vector<std::size_t> sizes_;
    std::mutex m_;
    std::condition_variable cv_;
    std::uint64_t read_ = 0, ciphered_ = 0, written_ = 0;
    bool eof_ = false;   // the input has ended: no chunk after read_ - 1
    bool stop_ = false;  // the run is over (finished or failed): the I/O thread ends
    std::exception_ptr error_;
    std::thread io_;  // last: started when everything above is in place
};

}  // namespace

void des_stream(session &s, des_job &job, input_file &in, replacing_output &out, progress_line &progress) {
    chunk_ring ring(in, out);
    std::uint64_t done = 0;
    std::size_t n = 0;
    while (std::uint8_t *chunk = ring.next(n)) {
        des_through_lib(s, job, chunk, static_cast<std::int32_t>(n));
        ring.ciphered();
        done += n;
        progress.update(done);
    }
    ring.drain();
}

}  // namespace brodix
