// The bitsliced engine on 128-bit SSE2 vectors: 128 blocks a batch, on every x86 target.  Every x86-64
// processor has SSE2; a 32-bit build compiles the form for it alone and chooses it only where the processor has it.
#include "cipher/bitslice/des_lanes.h"

#if BRODIX1D_DES_SSE2
#define DES_FORM sse2
#if !defined(__x86_64__)
#define DES_TARGET "sse2"
#endif
#define DES_LANE lane128
#define DES_VEC __m128i
#define DES_P _mm
#define DES_SI si128
#define DES_SET1 _mm_set1_epi64x
#include "cipher/bitslice/des_lanes_x86.h"
#endif
