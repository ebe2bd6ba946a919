/* A host of the brodix1d module: loads it, opens it with the handshake and prints the CRC-16/XMODEM (mode 0)
 * of a file; on failure it prints the errors that the module recorded.  MODULE_FILE is the module's path, from
 * the CMake package (brodix1d_MODULE) or from pkg-config (--variable=module). */
#include <dlfcn.h> /* Windows: <windows.h>, LoadLibraryA and GetProcAddress */
#include <stdio.h>

#include "brodix1d.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    void *module = dlopen(MODULE_FILE, RTLD_NOW);
    if (module == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", MODULE_FILE, dlerror());
        return 1;
    }
    lib_function lib_call;
    *(void **)&lib_call = dlsym(module, "lib"); /* ISO C has no cast from object to function pointer */
    if (lib_call == NULL) return 1;

    lib_module_handle handle = module; /* the handshake proves that we loaded the module */
    lib_request hello = {BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &handle};
    if (lib_call(&hello) != 0) return 1;

    int32_t crc = 0;
    file_crc_args args = {argv[1], 0, &crc}; /* mode 0: CRC-16/XMODEM */
    lib_request request = {BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args};
    int status = 0;
    if (lib_call(&request) == 0) {
        printf("%04X\n", (unsigned)crc);
    } else {
        lib_request info = {BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, NULL};
        if (lib_call(&info) == 0) {
            const diag_context *ctx = ((const lib_info *)info.arg)->ctx_current;
            for (int i = 0; i < ctx->err_count && i < 5; ++i)
                fprintf(stderr, "error %.21s point %d\n", ctx->err_tag[i], (int)ctx->err_point[i]);
        }
        status = 1;
    }
    dlclose(module);
    return status;
}
