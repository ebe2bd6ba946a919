/*
 * brodix1d.h - the host interface of the brodix1d module.
 *
 * A host loads the module (BRODIX1D.dll on Windows, libbrodix1d.so on Linux), looks up its one export `lib`,
 * opens it with the handshake (0, 1) and then asks for services by (group, command) with a pointer to a
 * command-specific argument record.  Every record here crosses that boundary and is packed without gaps,
 * little-endian.
 *
 * Two layouts:
 *   32-bit targets (Windows i686, Linux i386): every pointer and module handle is 4 bytes; the offsets are the
 *     ones the module has always had (lib_request 12 bytes, lib_info 59, des_args 24, file_crc_args 9,
 *     tempname_args 9, tempname_env_args 5).
 *   64-bit targets: field order and packing stay, every pointer, module handle and lib_request.arg is 8 bytes
 *     (lib_request 16, lib_info 63, des_args 36, file_crc_args 17, tempname_args 17, tempname_env_args 9).
 * diag_context has no pointers and is 238 bytes on both.  Both layouts are checked at compile time below, so
 * a C host needs C11 (or C++11) to include this header.
 */
#ifndef BRODIX1D_H
#define BRODIX1D_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Calling convention of `lib`: the Win32 standard convention on 32-bit Windows, the platform's default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define BRODIX1D_CALL __stdcall
#else
#define BRODIX1D_CALL
#endif

#if defined(BRODIX1D_BUILDING_MODULE)
#if defined(_WIN32)
#define BRODIX1D_EXPORT __declspec(dllexport)
#else
#define BRODIX1D_EXPORT __attribute__((visibility("default")))
#endif
#else
#define BRODIX1D_EXPORT
#endif

/* Command groups and commands of `lib`. */
#define BRODIX1D_LIB_GROUP_MODULE 0
#define BRODIX1D_LIB_GROUP_SERVICE 4

#define BRODIX1D_LIB_CMD_HANDSHAKE 1      /* arg -> lib_module_handle holding the handle the host got when loading */
#define BRODIX1D_LIB_CMD_MODULE_PATH 2    /* arg -> char[BRODIX1D_LIB_PATH_MAX] receiving the module's file name */
#define BRODIX1D_LIB_CMD_INFO 17          /* arg is replaced by the address of lib_info */
#define BRODIX1D_LIB_CMD_CIPHER 0x8000    /* arg -> des_args */
#define BRODIX1D_LIB_CMD_FILE_CRC 125     /* group 4, arg -> file_crc_args */
#define BRODIX1D_LIB_CMD_TEMPNAME 127     /* group 4, arg -> tempname_args */
#define BRODIX1D_LIB_CMD_TEMPNAME_ENV 128 /* group 4, arg -> tempname_env_args */

/* Size of every path buffer that crosses the interface, terminating NUL included. */
#define BRODIX1D_LIB_PATH_MAX 260

/* Cipher modes and directions of des_args. */
#define BRODIX1D_DES_MODE_PARITY 0
#define BRODIX1D_DES_MODE_ECB 1
#define BRODIX1D_DES_MODE_CBC 2
#define BRODIX1D_DES_ENCRYPT 0
#define BRODIX1D_DES_DECRYPT 1

/* The module's instance handle: what LoadLibrary (HMODULE) or dlopen returned to the host. */
typedef void *lib_module_handle;

#pragma pack(push, 1)

/* The request whose address is the one argument of `lib`. */
typedef struct lib_request {
    int32_t group;
    int32_t command;
    void *arg; /* command (0, 17) writes the address of lib_info here */
} lib_request;

/* One diagnostic context: the last function tag and the first five recorded errors. */
typedef struct diag_context {
    char tag[21];           /* last function tag entered while trace_enable is 1 */
    int32_t err_point[5];   /* point number of each recorded error */
    char err_tag[5][21];    /* function tag of each recorded error */
    uint8_t err_used[5];    /* 1 for each slot that holds an error */
    int8_t err_count;       /* number of errors recorded = next free slot */
    uint8_t unused_152[80]; /* no use; 152..155, 156, 177, 178 zeroed at construction */
    uint8_t unused_232[4];  /* zeroed at construction and at process attach */
    uint8_t err_enable;     /* 1: errors are recorded */
    uint8_t trace_enable;   /* 1: function tags are written */
} diag_context;

/* The module information block, whose address command (0, 17) hands out. */
typedef struct lib_info {
    int32_t info_words[7]; /* 1, 5, 1, 3, 1, 4, 0 */
    int8_t ctx_index;      /* index of the context made current at load (0) */
    uint8_t unused_29[3];
    diag_context *ctx_current; /* the context that the module writes into */
    uint8_t info_text[23];     /* stored bytes, not used by the module */
} lib_info;

/* (0, 0x8000): DES over buffer[0 .. length) in place, whole 8-byte blocks only.
 * Constant-time in every mode (no table look-up in memory, no branch by key, data or IV): ECB in both directions
 * and CBC decryption in the bitsliced engine and, for short runs on AVX2 and AVX-512 processors, in the
 * short-run path; CBC encryption one block at a time on a chain whose S-box look-ups are selections inside
 * registers; the key schedule by masked or shuffled key bits.  Checked by running every form Valgrind can run under its
 * memcheck with key, IV and data marked undefined. */
typedef struct des_args {
    uint8_t *buffer;
    int32_t length;
    const uint8_t *key; /* 8 bytes, read, never written */
    const uint8_t *iv;  /* 8 bytes, read, never written */
    int32_t mode;       /* BRODIX1D_DES_MODE_PARITY, BRODIX1D_DES_MODE_CBC, anything else ECB */
    int32_t direction;  /* 0 encrypt; ECB: other values decrypt; CBC: 1 decrypts, others leave the buffer */
} des_args;

/* (4, 125): CRC of a whole file. */
typedef struct file_crc_args {
    const char *path;
    int8_t mode;     /* 0..7; anything else counts as 0 */
    int32_t *result; /* receives the checksum; CRC-16 values have the upper 16 bits 0 */
} file_crc_args;

/* (4, 127): a temporary name that does not exist in `dir`.  The process's current folder, current drive and the
 * folders remembered for drives never change, so other threads of the host may open files by relative names
 * meanwhile; the current folder is read only when `dir` rests on it (a relative folder).
 * The name is "TMX", two characters, a dot and three more, each of 0-9 and a-v.  The five varying characters come
 * from the system's random source (getrandom, BCryptGenRandom), not from the process number, so that another user
 * cannot work the name out and take it, or plant a link under it, first; names are tried in a random order until
 * a free one is found, so only a folder that holds all 2^25 names runs out (point 4).  The name was free when it
 * was looked up: create the file exclusively (O_CREAT | O_EXCL, CREATE_NEW) and ask again if that fails because
 * the name exists. */
typedef struct tempname_args {
    const char *dir;
    char *out;   /* BRODIX1D_LIB_PATH_MAX bytes */
    int8_t full; /* 1: full path, otherwise the bare nine-character name */
} tempname_args;

/* (4, 128): a temporary name in the directory of TMP, else TEMP, else (POSIX) a non-empty TMPDIR, else the current
   directory. */
typedef struct tempname_env_args {
    char *out; /* BRODIX1D_LIB_PATH_MAX bytes */
    int8_t full;
} tempname_env_args;

#pragma pack(pop)

/* The one export.  Returns 0 on success and -1 on failure or refusal.
 *
 * A null pointer that a command would read or write is refused with -1 and an error recorded in the current
 * context under the command's own tag (A<group>:<command>), and nothing is written:
 *   A0000:0000 point 1   lib(NULL)
 *   A0000:0001 point 1   (0, 1) null arg
 *   A0000:0002 point 1   (0, 2) null arg;  point 2  the module's name does not fit BRODIX1D_LIB_PATH_MAX bytes (the
 *                        buffer then holds an empty text, never a name cut short)
 *   A0000:32768 point 1  (0, 0x8000) null arg; 2 null key; 3 null buffer when a whole block is processed; 4 null iv
 *                        in CBC when a whole block is processed
 *   A0004:0125 point 3   (4, 125) null arg; 4 null result
 *   A0004:0127 point 8   (4, 127) null arg; 9 null out
 *   A0004:0128 point 3   (4, 128) null arg; 4 null out
 * A pointer that is not read is not refused: the iv in ECB and parity mode, the buffer when no whole block is
 * processed, the arg of (0, 17).  A null path of (4, 125) fails as a file that cannot be opened, a null dir of
 * (4, 127) as a folder that names no drive. */
BRODIX1D_EXPORT int32_t BRODIX1D_CALL lib(lib_request *request);
typedef int32_t(BRODIX1D_CALL *lib_function)(lib_request *request);

/* Byte layout checks. */
#if defined(__cplusplus)
#define BRODIX1D_ASSERT(cond, what) static_assert(cond, what)
#else
#define BRODIX1D_ASSERT(cond, what) _Static_assert(cond, what)
#endif

#define BRODIX1D_OFFSET(type, field, at) BRODIX1D_ASSERT(offsetof(type, field) == (at), #type "." #field)
#define BRODIX1D_SIZE(type, size) BRODIX1D_ASSERT(sizeof(type) == (size), "size of " #type)

/* diag_context holds no pointer: one layout everywhere. */
BRODIX1D_OFFSET(diag_context, tag, 0);
BRODIX1D_OFFSET(diag_context, err_point, 21);
BRODIX1D_OFFSET(diag_context, err_tag, 41);
BRODIX1D_OFFSET(diag_context, err_used, 146);
BRODIX1D_OFFSET(diag_context, err_count, 151);
BRODIX1D_OFFSET(diag_context, unused_152, 152);
BRODIX1D_OFFSET(diag_context, unused_232, 232);
BRODIX1D_OFFSET(diag_context, err_enable, 236);
BRODIX1D_OFFSET(diag_context, trace_enable, 237);
BRODIX1D_SIZE(diag_context, 238);

#if UINTPTR_MAX == 0xFFFFFFFFu
/* 32-bit layout. */
BRODIX1D_OFFSET(lib_request, group, 0);
BRODIX1D_OFFSET(lib_request, command, 4);
BRODIX1D_OFFSET(lib_request, arg, 8);
BRODIX1D_SIZE(lib_request, 12);

BRODIX1D_OFFSET(lib_info, info_words, 0);
BRODIX1D_OFFSET(lib_info, ctx_index, 28);
BRODIX1D_OFFSET(lib_info, unused_29, 29);
BRODIX1D_OFFSET(lib_info, ctx_current, 32);
BRODIX1D_OFFSET(lib_info, info_text, 36);
BRODIX1D_SIZE(lib_info, 59);

BRODIX1D_OFFSET(des_args, buffer, 0);
BRODIX1D_OFFSET(des_args, length, 4);
BRODIX1D_OFFSET(des_args, key, 8);
BRODIX1D_OFFSET(des_args, iv, 12);
BRODIX1D_OFFSET(des_args, mode, 16);
BRODIX1D_OFFSET(des_args, direction, 20);
BRODIX1D_SIZE(des_args, 24);

BRODIX1D_OFFSET(file_crc_args, path, 0);
BRODIX1D_OFFSET(file_crc_args, mode, 4);
BRODIX1D_OFFSET(file_crc_args, result, 5);
BRODIX1D_SIZE(file_crc_args, 9);

BRODIX1D_OFFSET(tempname_args, dir, 0);
BRODIX1D_OFFSET(tempname_args, out, 4);
BRODIX1D_OFFSET(tempname_args, full, 8);
BRODIX1D_SIZE(tempname_args, 9);

BRODIX1D_OFFSET(tempname_env_args, out, 0);
BRODIX1D_OFFSET(tempname_env_args, full, 4);
BRODIX1D_SIZE(tempname_env_args, 5);
#elif UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
/* 64-bit layout: the same fields in the same order, packed, with 8-byte pointers. */
BRODIX1D_OFFSET(lib_request, group, 0);
BRODIX1D_OFFSET(lib_request, command, 4);
BRODIX1D_OFFSET(lib_request, arg, 8);
BRODIX1D_SIZE(lib_request, 16);

BRODIX1D_OFFSET(lib_info, info_words, 0);
BRODIX1D_OFFSET(lib_info, ctx_index, 28);
BRODIX1D_OFFSET(lib_info, unused_29, 29);
BRODIX1D_OFFSET(lib_info, ctx_current, 32);
BRODIX1D_OFFSET(lib_info, info_text, 40);
BRODIX1D_SIZE(lib_info, 63);

BRODIX1D_OFFSET(des_args, buffer, 0);
BRODIX1D_OFFSET(des_args, length, 8);
BRODIX1D_OFFSET(des_args, key, 12);
BRODIX1D_OFFSET(des_args, iv, 20);
BRODIX1D_OFFSET(des_args, mode, 28);
BRODIX1D_OFFSET(des_args, direction, 32);
BRODIX1D_SIZE(des_args, 36);

BRODIX1D_OFFSET(file_crc_args, path, 0);
BRODIX1D_OFFSET(file_crc_args, mode, 8);
BRODIX1D_OFFSET(file_crc_args, result, 9);
BRODIX1D_SIZE(file_crc_args, 17);

BRODIX1D_OFFSET(tempname_args, dir, 0);
BRODIX1D_OFFSET(tempname_args, out, 8);
BRODIX1D_OFFSET(tempname_args, full, 16);
BRODIX1D_SIZE(tempname_args, 17);

BRODIX1D_OFFSET(tempname_env_args, out, 0);
BRODIX1D_OFFSET(tempname_env_args, full, 8);
BRODIX1D_SIZE(tempname_env_args, 9);
#else
#error "brodix1d.h knows 32-bit and 64-bit pointers only"
#endif

#undef BRODIX1D_OFFSET
#undef BRODIX1D_SIZE

#ifdef __cplusplus
}
#endif

#endif /* BRODIX1D_H */
