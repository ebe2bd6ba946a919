/*
 * Provides the int and long stacks whose implicit instantiation the header suppresses.
 */
#include "containers/stack1.h"

namespace brodix1d {

template class stack1_t<int>;
template class stack1_t<long>;

}  // namespace brodix1d
