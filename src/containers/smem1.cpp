/*
 * Instantiates smem1_t here for each element type its header declares extern, giving users' calls
 * definitions to link against.
 */
#include "containers/smem1.h"

namespace brodix1d {

template class smem1_t<char>;
template class smem1_t<unsigned char>;
template class smem1_t<std::uint16_t>;
template class smem1_t<std::int32_t>;
template class smem1_t<std::uint32_t>;

}  // namespace brodix1d
