/* The host header is for C hosts too: this unit compiles it as C on every target, layout checks included. */
#include "brodix1d.h"

/* A C host's call through the function that it looked up by name. */
int32_t brodix1d_loader_c_call(lib_function fn, lib_request *request) { return fn(request); }
