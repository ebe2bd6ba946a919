// Zeroing of secrets (keys, plaintext) in a way that the compiler keeps even when the memory is not read again.
#pragma once

#include <cstddef>

namespace brodix {

void wipe(void *p, std::size_t n) noexcept;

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
