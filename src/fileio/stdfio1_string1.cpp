// stdfio1 with string1 values: a whole line read into a string1, and a string1 written as a string.
#include "containers/string1.h"
#include "fileio/stdfio1.h"
#include "platform/heap.h"

namespace brodix1d {
namespace {

// The target is emptied first, so after the end of the file or a failure it holds an empty text.  False when a line
// read whole could not be copied into the target (which then holds the empty text and -1901).
bool line_into(string1 &target, char *line, int result) noexcept {
    target = "";
    if (result != 0) return true;
    target = line;
    platform::heap_free(line);
    return target.status == 0;
}

}  // namespace

// The string arrives as a copy; a copy that could not get its block holds the empty text and status -1901, and
// writing that text would report as written what never was.
int stdfio1::s_put_string1(string1 text) noexcept {
    if (text.status != 0) return fail(fio_no_memory, fio_class_stream, fio_method::put_string1, 1);
    return s_put_str(text.text());
}

int stdfio1::h_put_string1(string1 text) noexcept {
    if (text.status != 0) return fail(fio_no_memory, fio_class_handle, fio_method::put_string1, 1);
    return h_put_str(text.text());
}

int stdfio1::s_get_line_str(string1 &target) noexcept {
    char *line = nullptr;
    const int r = s_get_line_alloc(&line);
    if (!line_into(target, line, r)) return fail(fio_no_memory, fio_class_stream, fio_method::get_line_str, 1);
    return r;
}

int stdfio1::h_get_line_str(string1 &target) noexcept {
    char *line = nullptr;
    const int r = h_get_line_alloc(&line);
    if (!line_into(target, line, r)) return fail(fio_no_memory, fio_class_handle, fio_method::get_line_str, 1);
    return r;
}

int stdfio1::get_line_str(string1 &target) noexcept {
    if (via_handle == 1) {
        take_stream_handle();
        return h_get_line_str(target);
    }
    return use_handle == 1 ? h_get_line_str(target) : s_get_line_str(target);
}

int stdfio1::put_string1(string1 text) noexcept {
    if (text.status != 0) {
        const bool handle_code = via_handle == 1 || use_handle == 1;
        return fail(fio_no_memory, handle_code ? fio_class_handle : fio_class_stream, fio_method::put_string1, 1);
    }
    if (via_handle == 1) {
        take_stream_handle();
        return h_put_string1(text);
    }
    return use_handle == 1 ? h_put_string1(text) : s_put_string1(text);
}

}  // namespace brodix1d
