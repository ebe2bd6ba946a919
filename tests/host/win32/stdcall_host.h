/* A host written in C for 32-bit Windows, as hosts of the module are written: it loads BRODIX1D.dll with
 * LoadLibrary, finds `lib` with GetProcAddress and calls it through a __stdcall function pointer. */
#ifndef BRODIX1D_TESTS_STDCALL_HOST_H
#define BRODIX1D_TESTS_STDCALL_HOST_H

#include <stdint.h>

#include "brodix1d.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the module from `path` and looks up `lib` by its plain name.  Returns the module handle (to pass to
 * the handshake and to stdcall_host_unload) and stores the function in *fn; null when either step fails. */
lib_module_handle stdcall_host_load(const char *path, lib_function *fn);
void stdcall_host_unload(lib_module_handle module);

/* Calls fn(request) from a stack that is only 4-byte aligned (all that the 32-bit Windows convention
 * promises) and stores in *esp_change how far the stack pointer moved from before the argument was pushed to
 * after the call returned: 0 when the callee removed its 4-byte argument, as __stdcall requires; -4 when it
 * left the argument to the caller.  Returns what fn returned. */
int32_t stdcall_host_call(lib_function fn, lib_request *request, int32_t *esp_change);

/* A function that takes a request the way `lib` does but leaves its argument on the stack (the C calling
 * convention), returning 7: what stdcall_host_call must see as a stack pointer moved by -4. */
lib_function stdcall_host_wrong_convention(void);

#ifdef __cplusplus
}
#endif

#endif
