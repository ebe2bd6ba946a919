/* The same order compiled as C++. */
#include "brodix_first.c"
