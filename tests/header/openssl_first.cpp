/* The same order compiled as C++. */
#include "openssl_first.c"
