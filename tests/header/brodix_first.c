/* brodix1d.h first, OpenSSL's DES header second. */
#include "brodix1d.h"

#include <openssl/des.h>

#include "coexistence_checks.h"
