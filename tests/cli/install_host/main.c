/* A minimal host: loads the module, opens it with the handshake and reads the information block. */
#include <dlfcn.h>
#include <stdio.h>

#include "brodix1d.h"

#ifndef BRODIX1D_MODULE_FILE
#define BRODIX1D_MODULE_FILE "libbrodix1d.so"
#endif

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : BRODIX1D_MODULE_FILE;
    void *module = dlopen(path, RTLD_NOW);
    if (module == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    lib_function lib_call = (lib_function)dlsym(module, "lib");
    if (lib_call == NULL) {
        fprintf(stderr, "no lib in %s\n", path);
        return 1;
    }

    lib_module_handle handle = module; /* the handshake proves that we hold the module's handle */
    lib_request open_request = {LIB_GROUP_MODULE, LIB_CMD_HANDSHAKE, &handle};
    if (lib_call(&open_request) != 0) {
        fprintf(stderr, "handshake refused\n");
        return 1;
    }

    lib_request info_request = {LIB_GROUP_MODULE, LIB_CMD_INFO, NULL};
    if (lib_call(&info_request) != 0) {
        fprintf(stderr, "(0, 17) refused\n");
        return 1;
    }
    const lib_info *info = (const lib_info *)info_request.arg;
    printf("info_words");
    for (int i = 0; i < 7; ++i) printf(" %d", (int)info->info_words[i]);
    printf(", err_enable %d\n", info->ctx_current->err_enable);
    dlclose(module);
    return 0;
}
