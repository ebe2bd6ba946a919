// The entry point of every fuzz program: the input is read as a program, which the program's run() carries out.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    brodix1d::fuzzing::input in(data, size);
    brodix1d::fuzzing::run(in);
    return 0;
}
