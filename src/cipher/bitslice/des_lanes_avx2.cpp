// The bitsliced engine on 256-bit AVX2 vectors: 256 blocks a batch.  Chosen only when the processor has AVX2.
#include "cipher/bitslice/des_lanes.h"

#if BRODIX1D_DES_AVX2
#define DES_FORM avx2
#define DES_TARGET "avx2"
#define DES_LANE lane256
#define DES_VEC __m256i
#define DES_P _mm256
#define DES_SI si256
#define DES_SET1 _mm256_set1_epi64x
#include "cipher/bitslice/des_lanes_x86.h"
#endif
