#include "commands/des_stream.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "files/interrupt_cleanup.h"
#include "files/wipe.h"

namespace brodix {
namespace {

// The ring and its three positions.  Chunk number k lives in slot k % des_chunk_count; the thread that moves
// a position owns the chunks between it and the position before:
//   written <= ciphered <= read <= written + des_chunk_count.
// The I/O thread fills chunks [.., read) and writes chunks [.., written); this thread ciphers [.., ciphered).
class chunk_ring {
public:
    // With look_ahead, next() tells whether a chunk is the input's last even when it is full, by waiting until
    // the chunk after it is read or the input has ended.
    chunk_ring(input_file &in, replacing_output &out, bool look_ahead)
        : in_(in),
          out_(out),
          look_ahead_(look_ahead),
          // A block more than a chunk: room for the padding that encryption appends to the last one.
          slots_(des_chunk_count, std::vector<std::uint8_t>(des_chunk_size + des_block_size)),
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

    // The next chunk to cipher, with its size and whether it is the input's last (a chunk shorter than
    // des_chunk_size always is; a full one is known to be only with look_ahead); nullptr at the end of the
    // input.  Throws the I/O thread's failure.
    std::uint8_t *next(std::size_t &n, bool &last) {
        std::unique_lock<std::mutex> lock(m_);
        const std::uint64_t wanted = look_ahead_ ? 2 : 1;
        cv_.wait(lock, [this, wanted] { return error_ || read_ >= ciphered_ + wanted || eof_; });
        if (error_) std::rethrow_exception(error_);
        if (read_ == ciphered_) return nullptr;
        n = sizes_[ciphered_ % des_chunk_count];
        last = n < des_chunk_size || (eof_ && read_ == ciphered_ + 1);
        return slots_[ciphered_ % des_chunk_count].data();
    }

    // The chunk from next() is ciphered: hand its first n bytes to the writer.
    void ciphered(std::size_t n) {
        {
            const std::lock_guard<std::mutex> lock(m_);
            sizes_[ciphered_ % des_chunk_count] = n;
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
    const bool look_ahead_;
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

std::string byte_count(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

std::string partial_block_message(const std::string &input, std::uint64_t length, bool decrypt) {
    const std::string keep_tail = "--keep-tail (the last " + byte_count(length % des_block_size) + " copied unchanged)";
    if (decrypt)
        return "cannot decrypt " + input + ": it is " + byte_count(length) +
               ", not a whole number of 8-byte blocks, so it was not encrypted with --pad; give " + keep_tail +
               " if it was encrypted with --keep-tail";
    return "cannot encrypt " + input + ": it is " + byte_count(length) +
           ", not a whole number of 8-byte blocks: choose --pad (PKCS#7 padding) or " + keep_tail;
}

std::string unpadded_input_message(const std::string &input, std::uint64_t length) {
    return "cannot decrypt " + input + " with --pad: " +
           (length == 0
                ? std::string("it is empty")
                : "it is " + byte_count(length) + ", and a padded encryption is a whole number of 8-byte blocks");
}

std::size_t des_stream(session &s, des_job &job, input_file &in, replacing_output &out, progress_line &progress,
                       partial_block rule) {
    const bool pad = rule == partial_block::pad;
    const std::string wrong_padding =
        "cannot decrypt " + in.name() +
        " with --pad: the padding is wrong (a wrong key or IV, an input that was not padded, or a damaged file)";
    chunk_ring ring(in, out, pad);
    std::uint64_t done = 0;
    std::size_t n = 0;
    std::size_t kept = 0;
    bool last = false;
    while (std::uint8_t *chunk = ring.next(n, last)) {
        const std::size_t tail = n % des_block_size;
        std::size_t length = n;
        if (tail != 0 && rule == partial_block::refuse)
            throw failure(partial_block_message(in.name(), done + n, job.decrypt));
        if (tail != 0 && rule == partial_block::keep_tail) kept = tail;
        if (pad && last && !job.decrypt) {
            // PKCS#7: 1 to 8 bytes, each holding the count.
            const std::size_t count = des_block_size - tail;
            for (std::size_t i = 0; i < count; ++i) chunk[n + i] = static_cast<std::uint8_t>(count);
            length = n + count;
        }
        if (pad && last && job.decrypt && tail != 0) throw failure(unpadded_input_message(in.name(), done + n));
        des_through_lib(s, job, chunk, static_cast<std::int32_t>(length));
        if (pad && last && job.decrypt) {
            // The last block must end in 1 to 8 bytes that each hold their count.  Checked without a branch on
            // the bytes, so that the time taken does not tell which byte was wrong.
            const std::uint8_t count = chunk[n - 1];
            unsigned bad = static_cast<unsigned>(count == 0) | static_cast<unsigned>(count > des_block_size);
            for (std::size_t i = 1; i <= des_block_size; ++i) {
                const unsigned inside = static_cast<unsigned>(i <= count);
                bad |= inside & static_cast<unsigned>(chunk[n - i] != count);
            }
            if (bad != 0) throw failure(wrong_padding);
            length = n - count;
        }
        ring.ciphered(length);
        done += n;
        progress.update(done);
    }
    if (pad && done == 0) {
        if (job.decrypt) throw failure(unpadded_input_message(in.name(), 0));
        // An empty input: one block of padding alone.
        std::uint8_t block[des_block_size];
        for (std::uint8_t &b : block) b = des_block_size;
        des_through_lib(s, job, block, des_block_size);
        ring.drain();
        out.write(block, sizeof block);
        return 0;
    }
    ring.drain();
    return kept;
}

}  // namespace brodix
