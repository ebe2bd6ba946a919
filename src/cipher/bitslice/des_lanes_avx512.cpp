// The bitsliced engine on 512-bit AVX-512 vectors: 512 blocks a batch, its S-boxes the three-input circuits (one
// vpternlog a gate).  Chosen only when the processor has AVX-512 F.
#include "cipher/bitslice/des_lanes.h"

#if BRODIX1D_DES_AVX512
#define DES_FORM avx512
#define DES_TARGET "avx512f"
#define DES_LANE lane512
#define DES_VEC __m512i
#define DES_P _mm512
#define DES_SI si512
#define DES_SET1 _mm512_set1_epi64
#define DES_TERNARY _mm512_ternarylogic_epi64
#include "cipher/bitslice/des_lanes_x86.h"
#endif
