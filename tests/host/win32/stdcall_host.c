/* A C host of the module on 32-bit Windows: LoadLibrary, GetProcAddress("lib"), calls through __stdcall. */
#include "stdcall_host.h"

#include <string.h>
#include <windows.h>

lib_module_handle stdcall_host_load(const char *path, lib_function *fn) {
    HMODULE module = LoadLibraryA(path);
    if (module == NULL) return NULL;
    FARPROC found = GetProcAddress(module, "lib");
    if (found == NULL) {
        FreeLibrary(module);
        return NULL;
    }
    /* Copied, not cast: C has no conversion between unrelated function pointer types that every compiler
     * accepts without a warning. */
    memcpy(fn, &found, sizeof *fn);
    return module;
}

void stdcall_host_unload(lib_module_handle module) { FreeLibrary((HMODULE)module); }

int32_t stdcall_host_call(lib_function fn, lib_request *request, int32_t *esp_change) {
    int32_t result;
    uint32_t before, after;
    void *arg = request;
    /* The call is made here rather than by the compiler, which would hide a callee that leaves its argument
     * behind (it addresses locals through EBP and resets ESP on return).  EDI keeps the caller's stack pointer;
     * the stack is moved to 8 past a 16-byte boundary, so the callee finds it 4-byte aligned only; ESI notes
     * the stack pointer before the push.  After the call, the stack pointer is exchanged with EDI: the
     * caller's stack is back whatever the callee did, and EDI holds where the callee left it. */
    __asm__ volatile(
        "movl %%esp, %%edi\n\t"
        "andl $-16, %%esp\n\t"
        "subl $8, %%esp\n\t"
        "movl %%esp, %%esi\n\t"
        "pushl %%ecx\n\t"
        "call *%%ebx\n\t"
        "xchgl %%edi, %%esp\n\t"
        : "=a"(result), "=&S"(before), "=&D"(after), "+c"(arg)
        : "b"(fn)
        : "edx", "memory", "cc");
    *esp_change = (int32_t)(after - before);
    return result;
}

static int32_t __cdecl leaves_its_argument(lib_request *request) { return request != NULL ? 7 : 0; }

lib_function stdcall_host_wrong_convention(void) {
    int32_t(__cdecl * wrong)(lib_request *) = leaves_its_argument;
    lib_function fn;
    memcpy(&fn, &wrong, sizeof fn);
    return fn;
}
