// brodix des over a whole input: the module ciphers one chunk on this thread while a second thread reads the
// next chunks and writes the finished ones, so the copies to and from the system overlap the cipher.  Memory
// stays constant (a fixed ring of chunks) whatever the input's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/files.h"
#include "session/des_lib.h"
#include "text/progress.h"

namespace brodix {

// Bytes per call of the cipher command: whole blocks, so that only the input's last chunk can end in a partial
// block.
inline constexpr std::size_t des_chunk_size = std::size_t{1} << 18;
// Chunks in the ring: one being read, one being ciphered, one being written, and one of slack.
inline constexpr std::size_t des_chunk_count = 4;
static_assert(des_chunk_size % 8 == 0);

// What becomes of an input whose length is not a whole number of 8-byte blocks.
enum class partial_block {
    refuse,     // a failure; the last chunk (the one with the partial block) is not written
    pad,        // PKCS#7: encryption appends 1 to 8 bytes of the count's value (a whole block when the length is
                // whole); decryption checks and removes them, and holds back the last chunk until they are right
    keep_tail,  // the module's own rule: the tail is copied unchanged
};

// The bytes per block, and the longest padding.
inline constexpr std::size_t des_block_size = 8;

// Runs the job over everything that `in` gives, in order, and writes the result to `out` (not committed).
// A read or write failure, a refusal of the module, a partial block refused or a wrong padding ends the run
// with the first one thrown; nothing is ciphered or written after it.  Returns the length of the tail that
// was copied unchanged (keep_tail), else 0.
std::size_t des_stream(session &s, des_job &job, input_file &in, replacing_output &out, progress_line &progress,
                       partial_block rule);

// The failure for an input of `length` bytes that is not a whole number of blocks, naming the choices that can
// help: for decryption only --keep-tail, since a padded encryption is always whole blocks.
std::string partial_block_message(const std::string &input, std::uint64_t length, bool decrypt);

// The failure for an input of `length` bytes that cannot be a padded encryption: empty, or not whole blocks.
std::string unpadded_input_message(const std::string &input, std::uint64_t length);

}  // namespace brodix
