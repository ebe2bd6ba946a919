/* Included after both headers: each header's names keep the values that header gave them. */
BRODIX1D_ASSERT(BRODIX1D_DES_ENCRYPT == 0 && BRODIX1D_DES_DECRYPT == 1, "brodix1d directions");
BRODIX1D_ASSERT(DES_ENCRYPT == 1 && DES_DECRYPT == 0, "OpenSSL directions");
BRODIX1D_ASSERT(BRODIX1D_DES_MODE_ECB == 1 && BRODIX1D_DES_MODE_CBC == 2, "brodix1d modes");

/* The types of both headers in one translation unit. */
static inline size_t coexistence_sizes(void) { return sizeof(DES_cblock) + sizeof(des_args) + sizeof(lib_request); }
