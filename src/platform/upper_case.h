// Upper case as paths and drive specifications need it: the letters a to z only, whatever the locale.
#pragma once

namespace brodix1d::platform {

// Changes the letters a to z of text to A to Z in place; every other byte stays.
void upper_case(char *text) noexcept;

}  // namespace brodix1d::platform
