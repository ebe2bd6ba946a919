// Win32 backend of the worker thread.  A Windows thread receives no signals of the C runtime's kind: console
// control events arrive on a thread of their own.
#include "platform/worker_thread.h"

#include <windows.h>

namespace brodix1d::platform {
namespace {

// A new thread's stack is aligned to 4 bytes on 32-bit Windows; the vector code it runs keeps 16-byte values there.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
DWORD WINAPI
worker_entry(LPVOID p) {
    auto *w = static_cast<worker_thread *>(p);
    w->run(w->arg);
    return 0;
}

}  // namespace

bool worker_start(worker_thread &w, void (*run)(void *), void *arg) noexcept {
    w.run = run;
    w.arg = arg;
    w.started = false;
    const HANDLE t = CreateThread(nullptr, 0, worker_entry, &w, 0, nullptr);
    if (t == nullptr) return false;
    w.id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t));
    w.started = true;
    return true;
}

void worker_join(worker_thread &w) noexcept {
    if (!w.started) return;
    const HANDLE t = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(w.id));
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    w.started = false;
}

unsigned processor_count() noexcept {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1u;
}

}  // namespace brodix1d::platform
