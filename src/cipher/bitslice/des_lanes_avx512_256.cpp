// The bitsliced engine on 256-bit vectors with AVX-512 VL: 256 blocks a batch, for short runs.  The
// three-input S-box circuits (one vpternlog a gate) as in the 512-bit form, and 32 vector registers, so a batch costs
// fewer instructions than the SSE2/AVX2 form of the same width and less than a 512-bit batch.  Chosen only when
// the processor has AVX-512 F and VL.
#include "cipher/bitslice/des_lanes.h"

#if BRODIX1D_DES_AVX512
#define DES_FORM avx512_256
#define DES_TARGET "avx512f,avx512vl"
#define DES_LANE lane256vl
#define DES_VEC __m256i
#define DES_P _mm256
#define DES_SI si256
#define DES_SET1 _mm256_set1_epi64x
#define DES_TERNARY _mm256_ternarylogic_epi64
#include "cipher/bitslice/des_lanes_x86.h"
#endif
