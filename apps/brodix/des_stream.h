// brodix des over a whole input: the module ciphers one chunk on this thread while a second thread reads the
// next chunks and writes the finished ones, so the copies to and from the system overlap the cipher.  Memory
// stays constant (a fixed ring of chunks) whatever the input's size.
#pragma once

#include "des_lib.h"
#include "files.h"
#include "progress.h"

namespace brodix {

// Bytes per call of the cipher command: whole blocks, so that only the input's last chunk can end in a partial
// block.
inline constexpr std::size_t des_chunk_size = std::size_t{1} << 18;
// Chunks in the ring: one being read, one being ciphered, one being written, and one of slack.
inline constexpr std::size_t des_chunk_count = 4;
static_assert(des_chunk_size % 8 == 0);

// Runs the job over everything that `in` gives, in order, and writes the result to `out` (not committed).
// A read or write failure, or a refusal of the module, ends the run with the first one thrown; nothing is
// ciphered or written after it.
void des_stream(session &s, des_job &job, input_file &in, replacing_output &out, progress_line &progress);

}  // namespace brodix
