// stdfio1: one file, opened either as a buffered stream (stream mode) or as a low-level handle (handle mode),
// with optional line-end translation and whole-line input.
//
// The object never throws.  A failing operation stores a negative code in `status`, an error location in `errloc`
// (class * 10000 + method * 100 + point; class 2 for the stream-mode code, 3 for the handle-mode code, methods 1 to
// 22 in the order of the public operations below) and returns -1.  Every call from one operation to another goes
// through the virtual table, so a derived class's replacement applies everywhere.
//
// An operation on an object that is not open fails with -1130 and the location of its own class and method with
// point 0 (for example 21200 for `s_read`, 31200 for `h_read`, 32200 for `h_reopen`); it never touches `stream` or
// `handle`.  The closes keep their own location (20301, 30301); operations that only run another one (`skip_line`,
// `get_line_str`, `put_string1`, `h_rewind`) pass on the location that one stores.  A close that the runtime
// reports as failed still leaves the object closed: the runtime has released the stream or handle, so it is never
// handed to the runtime again.
//
// The order of the virtual operations is part of the interface: do not reorder them.
#pragma once

#include <cstdint>

#include "platform/file_stream.h"

namespace brodix1d {

class string1;

inline constexpr std::int32_t fio_open_failed = -1105;
inline constexpr std::int32_t fio_close_failed = -1106;
inline constexpr std::int32_t fio_read_failed = -1108;
inline constexpr std::int32_t fio_write_failed = -1109;
inline constexpr std::int32_t fio_length_failed = -1110;
inline constexpr std::int32_t fio_seek_failed = -1123;
inline constexpr std::int32_t fio_tell_failed = -1124;
inline constexpr std::int32_t fio_already_open = -1129;
inline constexpr std::int32_t fio_not_open = -1130;
inline constexpr std::int32_t fio_bad_argument = -1717;
inline constexpr std::int32_t fio_bad_line_size = -1718;
inline constexpr std::int32_t fio_no_memory = -1901;

class stdfio1 {
public:
    platform::file_stream *stream;  // the open stream in stream mode
    std::int32_t handle;            // the open handle in handle mode, or the stream's own under via_handle
    std::int32_t quiet;             // 1: get_status reports 0
    std::int32_t bufsize;           // chunk size of whole-line input; below 2 it counts as 2
    std::uint8_t use_handle;        // 1: handle mode
    std::uint8_t via_handle;        // 1: transfers run the handle-mode code on the stream's descriptor
    std::uint8_t xlate;             // 1: line-end translation
    char nl_mem;                    // line end as text is held in memory
    char nl_file;                   // line end as it is written to the file
    char cr_in;                     // dropped from input under skip_cr
    char cr_out;                    // written before nl_file under put_cr
    std::uint8_t strip_nl;          // under translation, a line read drops its line end
    std::uint8_t add_nl;            // under translation, a string written is followed by nl_file
    std::uint8_t skip_cr;           // under translation and on a binary file, input drops every cr_in
    std::uint8_t put_cr;            // under translation and on a binary file, output puts cr_out before nl_file
    std::uint8_t is_open;           // 1 while a file is open
    char *name;                     // heap copy of the file name of the open in force
    char *mode;                     // heap copy of the mode string of a stream-mode open
    std::int32_t oflags;            // open flags of the handle-mode open in force
    std::int32_t pmode;             // permission of the handle-mode open in force
    std::int32_t count;             // last block transfer: items in stream mode, bytes in handle mode
    std::int32_t status;            // last status code
    std::int32_t errloc;            // error location of the last failure
    std::uint8_t binary;            // the open file is binary
    std::uint8_t line_done;         // the last line read ended with its line end

    stdfio1() noexcept;
    stdfio1(const char *file_name, const char *mode_string) noexcept;
    stdfio1(const char *file_name, std::int32_t flags, std::int32_t permission) noexcept;
    stdfio1(const stdfio1 &) = delete;
    stdfio1 &operator=(const stdfio1 &) = delete;

    // Lifecycle.
    virtual void init() noexcept;
    virtual void reset() noexcept;
    virtual void terminate() noexcept;
    virtual void reserved_a() noexcept;
    virtual void reserved_b() noexcept;

    // Stream mode.
    virtual int s_open(const char *file_name, const char *mode_string) noexcept;
    virtual int s_close() noexcept;
    virtual int s_eof() noexcept;
    virtual std::int32_t s_tell() noexcept;
    virtual int s_seek(std::int32_t offset, int origin) noexcept;
    virtual int s_rewind() noexcept;
    virtual int s_setbuf(char *buffer, int type, std::int32_t size) noexcept;
    virtual int s_length(std::int32_t *out) noexcept;
    virtual int s_remaining(std::int32_t *out) noexcept;
    virtual int s_read_alloc(void **out, std::uint32_t size, std::uint32_t number) noexcept;
    virtual int s_read(void *buffer, std::uint32_t size, std::uint32_t number) noexcept;
    virtual int s_write(const void *buffer, std::uint32_t size, std::uint32_t number) noexcept;
    virtual int s_get_char(char *out) noexcept;
    virtual int s_put_char(char ch) noexcept;
    virtual int s_get_line_alloc(char **out) noexcept;
    virtual int s_skip_line() noexcept;
    virtual int s_get_line(char *buffer, std::int32_t len) noexcept;
    virtual int s_put_str(const char *text) noexcept;
    virtual int s_get_line_str(string1 &target) noexcept;
    virtual int s_put_string1(string1 text) noexcept;
    virtual int s_get_char_tr(char *out) noexcept;
    virtual int s_put_char_tr(char ch) noexcept;
    virtual int s_get_line_tr(char *buffer, std::int32_t len) noexcept;
    virtual int s_put_str_tr(const char *text) noexcept;
    virtual int s_flush() noexcept;

    // Handle mode.
    virtual int h_open_mode(const char *file_name, const char *mode_string) noexcept;
    virtual int h_open(const char *file_name, std::int32_t flags, std::int32_t permission) noexcept;
    virtual int h_close() noexcept;
    virtual int h_eof() noexcept;
    virtual std::int32_t h_tell() noexcept;
    virtual int h_seek(std::int32_t offset, int origin) noexcept;
    virtual int h_rewind() noexcept;
    virtual int h_setbuf(char *buffer, int type, std::int32_t size) noexcept;
    virtual int h_length(std::int32_t *out) noexcept;
    virtual int h_remaining(std::int32_t *out) noexcept;
    virtual int h_read_alloc(void **out, std::uint32_t n) noexcept;
    virtual int h_read(void *buffer, std::uint32_t n) noexcept;
    virtual int h_write(const void *buffer, std::uint32_t n) noexcept;
    virtual int h_get_char(char *out) noexcept;
    virtual int h_put_char(char ch) noexcept;
    virtual int h_get_line_alloc(char **out) noexcept;
    virtual int h_skip_line() noexcept;
    virtual int h_get_line(char *buffer, std::int32_t len) noexcept;
    virtual int h_put_str(const char *text) noexcept;
    virtual int h_get_line_str(string1 &target) noexcept;
    virtual int h_put_string1(string1 text) noexcept;
    virtual int h_reopen() noexcept;

    // Status.
    virtual std::int32_t get_status() noexcept;
    virtual std::int32_t set_errloc(std::int32_t cls, std::int32_t method, std::int32_t point) noexcept;

    // Public operations: each picks the stream-mode or the handle-mode implementation.
    virtual int open(const char *file_name, const char *mode_string) noexcept;                            // 1
    virtual int open_flags(const char *file_name, std::int32_t flags, std::int32_t permission) noexcept;  // 2
    virtual int close() noexcept;                                                                         // 3
    virtual int eof() noexcept;                                                                           // 4
    virtual std::int32_t tell() noexcept;                                                                 // 5
    virtual int seek(std::int32_t offset, int origin) noexcept;                                           // 6
    virtual int rewind() noexcept;                                                                        // 7
    virtual int setbuf(char *buffer, int type, std::int32_t size) noexcept;                               // 8
    virtual int length(std::int32_t *out) noexcept;                                                       // 9
    virtual int remaining(std::int32_t *out) noexcept;                                                    // 10
    virtual int read_alloc(void **out, std::uint32_t size, std::uint32_t number) noexcept;                // 11
    virtual int read(void *buffer, std::uint32_t size, std::uint32_t number) noexcept;                    // 12
    virtual int write(const void *buffer, std::uint32_t size, std::uint32_t number) noexcept;             // 13
    virtual int get_char(char *out) noexcept;                                                             // 14
    virtual int put_char(char ch) noexcept;                                                               // 15
    virtual int get_line_alloc(char **out) noexcept;                                                      // 16
    virtual int skip_line() noexcept;                                                                     // 17
    virtual int get_line(char *buffer, std::int32_t len) noexcept;                                        // 18
    virtual int put_str(const char *text) noexcept;                                                       // 19
    virtual int get_line_str(string1 &target) noexcept;                                                   // 20
    virtual int put_string1(string1 text) noexcept;                                                       // 21
    virtual int flush() noexcept;                                                                         // 22

    // Accessors and destruction.
    virtual platform::file_stream *get_stream() noexcept;
    virtual std::int32_t get_handle() noexcept;
    virtual ~stdfio1();

protected:
    // Stores code, then the location (through set_errloc), and returns -1.
    int fail(std::int32_t code, std::int32_t cls, std::int32_t method, std::int32_t point) noexcept;
    // Makes the object open in handle mode on h, owning name_block as its name, as an open with these flags and
    // permission leaves it (the error record cleared).
    void hold_handle(std::int32_t h, char *name_block, std::int32_t flags, std::int32_t permission) noexcept;
    // Bytes from the position to the end through tell and length, with the error locations of class `cls`.
    int remaining_in(std::int32_t cls, std::int32_t *out) noexcept;
    // For the transfers under via_handle: takes the descriptor of the open stream into `handle`.
    void take_stream_handle() noexcept;
    // Whole-line input of either mode (the chunk loop shared by s_get_line_alloc and h_get_line_alloc).
    int whole_line(char **out, bool handle_mode) noexcept;
    // Line input through character input of either mode (s_get_line_tr and h_get_line).
    int line_by_chars(char *buffer, std::int32_t len, bool handle_mode) noexcept;
    // String output through character output of either mode (s_put_str_tr and h_put_str).
    int str_by_chars(const char *text, bool handle_mode) noexcept;
};

// Error-location classes, and the method numbers of the public operations.
inline constexpr std::int32_t fio_class_stream = 2;
inline constexpr std::int32_t fio_class_handle = 3;

namespace fio_method {
inline constexpr std::int32_t open = 1;
inline constexpr std::int32_t open_flags = 2;
inline constexpr std::int32_t close = 3;
inline constexpr std::int32_t eof = 4;
inline constexpr std::int32_t tell = 5;
inline constexpr std::int32_t seek = 6;
inline constexpr std::int32_t rewind = 7;
inline constexpr std::int32_t setbuf = 8;
inline constexpr std::int32_t length = 9;
inline constexpr std::int32_t remaining = 10;
inline constexpr std::int32_t read_alloc = 11;
inline constexpr std::int32_t read = 12;
inline constexpr std::int32_t write = 13;
inline constexpr std::int32_t get_char = 14;
inline constexpr std::int32_t put_char = 15;
inline constexpr std::int32_t get_line_alloc = 16;
inline constexpr std::int32_t skip_line = 17;
inline constexpr std::int32_t get_line = 18;
inline constexpr std::int32_t put_str = 19;
inline constexpr std::int32_t get_line_str = 20;
inline constexpr std::int32_t put_string1 = 21;
inline constexpr std::int32_t flush = 22;
}  // namespace fio_method

}  // namespace brodix1d
