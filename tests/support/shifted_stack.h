// Calls a function with the stack pointer moved off the alignment that the compiler of the caller would keep, as a
// host or a thread start of another compiler may: the callee finds its stack at `shift` bytes below a 64-byte
// boundary (plus what the calling convention pushes).  For the tests that vector code keeps no wide value at an
// address whose alignment it merely assumed.  Where the trampoline exists (32-bit x86, Windows x64),
// BRODIX1D_SHIFTED_STACK is 1 and shifted_stack_step() is the finest step of shift the convention allows: 4
// bytes on 32-bit Windows (which keeps 4), 16 bytes elsewhere.
#pragma once

#if defined(__GNUC__) && (defined(__i386__) || (defined(__x86_64__) && defined(_WIN32)))
#define BRODIX1D_SHIFTED_STACK 1

namespace brodix1d::testing {

using stack_callee = void (*)(void *);

inline unsigned shifted_stack_step() {
#if defined(__i386__) && defined(_WIN32)
    return 4;
#else
    return 16;
#endif
}

// At the callee's entry the stack pointer is B - shift - 20 (32-bit: 12 bytes of padding, the argument, the
// return address) or B - shift - 40 (x64: 32 bytes of shadow space, the return address) for a 64-byte boundary
// B, so shift 0 gives the alignment the convention promises and every other shift moves it.
__attribute__((noinline)) inline void call_on_shifted_stack(stack_callee fn, void *arg, unsigned shift) {
#if defined(__i386__)
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "movl %[sh], %%eax\n\t"
        "movl %[a], %%ecx\n\t"
        "movl %[f], %%edx\n\t"
        "andl $-64, %%esp\n\t"
        "subl %%eax, %%esp\n\t"
        "subl $12, %%esp\n\t"
        "pushl %%ecx\n\t"
        "call *%%edx\n\t"
        "movl %%esi, %%esp\n\t"
        :
        : [f] "m"(fn), [a] "m"(arg), [sh] "m"(shift)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
#else
    __asm__ volatile(
        "movq %%rsp, %%rbx\n\t"
        "movl %[sh], %%eax\n\t"
        "movq %[a], %%rcx\n\t"
        "movq %[f], %%rdx\n\t"
        "andq $-64, %%rsp\n\t"
        "subq %%rax, %%rsp\n\t"
        "subq $32, %%rsp\n\t"
        "call *%%rdx\n\t"
        "movq %%rbx, %%rsp\n\t"
        :
        : [f] "m"(fn), [a] "m"(arg), [sh] "m"(shift)
        : "rax", "rbx", "rcx", "rdx", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5",
          "memory", "cc");
#endif
}

}  // namespace brodix1d::testing

#else
#define BRODIX1D_SHIFTED_STACK 0
#endif
