// The module's diagnostic records in words: which function a tag names and what each error point means.
#pragma once

#include <string>

#include "brodix1d.h"

namespace brodix::diag {

// The library function that a tag such as "A0004:0125" names ("file_crc"), or an empty text for an unknown tag.
std::string function_of_tag(const char *tag);

// What error point `point` of the function recorded under `tag` means, or an empty text when it is unknown.
std::string meaning_of_point(const char *tag, int point);

// "A0004:0125 point 1 (file_crc: the file cannot be opened)".
std::string describe_error(const char *tag, int point);

// Every error recorded in the context, described and joined by "; "; empty when none is recorded.
std::string describe_errors(const diag_context &ctx);

}  // namespace brodix::diag
