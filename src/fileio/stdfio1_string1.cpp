// stdfio1 with string1 values: a whole line read into a string1, and a string1 written as a string.
#include "containers/string1.h"
#include "fileio/stdfio1.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

// The target is emptied first, so after the end of the file or a failure it holds an empty text.
int line_into(string1 &target, char *line, int result) noexcept {
    target = "";
    if (result == 0) {
        target = line;
        platform::heap_free(line);
    }
    return result;
}

}  // namespace

int stdfio1::s_get_line_str(string1 &target) noexcept {
    char *line = nullptr;
    const int r = s_get_line_alloc(&line);
    return line_into(target, line, r);
}

int stdfio1::h_get_line_str(string1 &target) noexcept {
    char *line = nullptr;
    const int r = h_get_line_alloc(&line);
    return line_into(target, line, r);
}

int stdfio1::s_put_string1(string1 text) noexcept { return s_put_str(text.text()); }
int stdfio1::h_put_string1(string1 text) noexcept { return h_put_str(text.text()); }

int stdfio1::get_line_str(string1 &target) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_get_line_str(target);
    }
    return use_handle == 1 ? h_get_line_str(target) : s_get_line_str(target);
}

int stdfio1::put_string1(string1 text) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_put_string1(text);
    }
    return use_handle == 1 ? h_put_string1(text) : s_put_string1(text);
}

}  // namespace brodix1d
