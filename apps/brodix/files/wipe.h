// Zeroing of secrets (keys, plaintext) in a way that the compiler keeps even when the memory is not read again.
#pragma once

#include <cstddef>

namespace brodix {

void wipe(void *p, std::size_t n) noexcept;

// Keeps the process's memory (keys, plaintext) out of any core dump from now on, as key agents do: on Linux the
// process is marked not dumpable (its own /proc entries stay open to it).  Nothing elsewhere.
void exclude_from_core_dumps() noexcept;

// Wipes an object (a key, a small buffer) when the scope that holds it ends, whichever way it ends.
template <class T>
class wipe_on_exit {
public:
    explicit wipe_on_exit(T &object) : object_(object) {}
    wipe_on_exit(const wipe_on_exit &) = delete;
    wipe_on_exit &operator=(const wipe_on_exit &) = delete;
    ~wipe_on_exit() { wipe(&object_, sizeof object_); }

private:
    T &object_;
};

}  // namespace brodix
