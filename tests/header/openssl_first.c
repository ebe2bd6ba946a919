/* OpenSSL's DES header first, brodix1d.h second. */
#include <openssl/des.h>

#include "brodix1d.h"
#include "coexistence_checks.h"
