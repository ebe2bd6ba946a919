/* host_bench: times `lib` as a host calls it.  Written in C against brodix1d.h alone: it loads the module by path
 * (LoadLibraryA or dlopen), opens it with the handshake and times
 *   - DES (0, 0x8000) at 8 B, 64 B, 4 KiB and 1 MiB in ECB and CBC, both directions; every call schedules its key,
 *     as a host's call does;
 *   - the file checksum (4, 125) of a given file in several modes;
 *   - a plain read loop over the same file in 256 KiB blocks (ReadFile on Windows, read(2) elsewhere), the
 *     reference for the checksum: what the system's copy out of its cache costs in this process.
 * Each row is timed in repetitions of many calls; the repetitions of all rows take turns (so a burst of other work
 * on the machine hits every row alike) and a row's figure is the median over its repetitions.
 *
 * Output, one line per row: NAME MEDIAN_NS MIN_NS MAX_NS CALLS_PER_REPETITION; lines starting with '#' are
 * comments (the target, the module, and the ratios of each checksum row to the read loop). */
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

#include "brodix1d.h"

#if defined(_WIN64)
#define HB_TARGET "windows-x64"
#elif defined(_WIN32)
#define HB_TARGET "windows-i686"
#elif defined(__x86_64__)
#define HB_TARGET "linux-x64"
#elif defined(__i386__)
#define HB_TARGET "linux-i386"
#else
#define HB_TARGET "posix"
#endif

#if defined(_WIN32)
#define HB_MODULE_NAME "BRODIX1D.dll"
#else
#define HB_MODULE_NAME "libbrodix1d.so"
#endif

#define HB_READ_BLOCK (256u * 1024u)
#define HB_MAX_ROWS 64
#define HB_MAX_REPS 101

/* --- clock, module, file reads: the system's part --------------------------------------------------------- */

#if defined(_WIN32)
static double now_ns(void) {
    static LARGE_INTEGER freq;
    LARGE_INTEGER t;
    if (freq.QuadPart == 0) QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1e9 / (double)freq.QuadPart;
}

static void *load_module(const char *path, lib_function *fn) {
    HMODULE module = LoadLibraryA(path);
    if (module == NULL) {
        fprintf(stderr, "host_bench: cannot load %s (error %lu)\n", path, (unsigned long)GetLastError());
        return NULL;
    }
    FARPROC found = GetProcAddress(module, "lib");
    if (found == NULL) {
        fprintf(stderr, "host_bench: %s has no export lib\n", path);
        return NULL;
    }
    memcpy(fn, &found, sizeof *fn); /* C has no conversion between unrelated function pointer types */
    return module;
}

/* The folder of this program, with its trailing separator. */
static size_t own_folder(char *out, size_t size) {
    DWORD n = GetModuleFileNameA(NULL, out, (DWORD)size);
    if (n == 0 || n >= size) return 0;
    size_t len = n;
    while (len > 0 && out[len - 1] != '\\' && out[len - 1] != '/') --len;
    out[len] = '\0';
    return len;
}

/* One pass of the reference: open, ReadFile in 256 KiB blocks to the end, close.  -1 on failure. */
static int64_t read_loop(const char *path, unsigned char *buffer) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int64_t total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buffer, HB_READ_BLOCK, &got, NULL)) {
            total = -1;
            break;
        }
        if (got == 0) break;
        total += got;
    }
    CloseHandle(h);
    return total;
}
#else
static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static void *load_module(const char *path, lib_function *fn) {
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "host_bench: cannot load %s: %s\n", path, dlerror());
        return NULL;
    }
    void *found = dlsym(module, "lib");
    if (found == NULL) {
        fprintf(stderr, "host_bench: %s has no export lib\n", path);
        return NULL;
    }
    memcpy(fn, &found, sizeof *fn); /* ISO C has no cast from object to function pointer */
    return module;
}

static size_t own_folder(char *out, size_t size) {
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) return 0;
    size_t len = (size_t)n;
    while (len > 0 && out[len - 1] != '/') --len;
    out[len] = '\0';
    return len;
}

/* One pass of the reference: open, read(2) in 256 KiB blocks to the end, close.  -1 on failure. */
static int64_t read_loop(const char *path, unsigned char *buffer) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return -1;
    int64_t total = 0;
    for (;;) {
        ssize_t got = read(fd, buffer, HB_READ_BLOCK);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            total = -1;
            break;
        }
        if (got == 0) break;
        total += got;
    }
    close(fd);
    return total;
}
#endif

/* --- the rows --------------------------------------------------------------------------------------------- */

enum row_kind { ROW_DES, ROW_CRC, ROW_READ };

typedef struct row {
    char name[40];
    enum row_kind kind;
    int32_t des_mode, des_direction;
    size_t bytes;
    int8_t crc_mode;
    long calls; /* per repetition */
    double ns[HB_MAX_REPS];
} row;

static lib_function lib_call;
static unsigned char *des_buffer;
static unsigned char *read_buffer;
static const char *file_path;
static const uint8_t des_key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
static const uint8_t des_iv[8] = {0xA5, 0x5A, 0x01, 0x23, 0x45, 0x67, 0x89, 0xEF};
static volatile int64_t sink; /* keeps the read loop's count alive */

static void print_module_errors(void) {
    lib_request info = {BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_INFO, NULL};
    if (lib_call(&info) != 0) return;
    const diag_context *ctx = ((const lib_info *)info.arg)->ctx_current;
    for (int i = 0; i < ctx->err_count && i < 5; ++i)
        fprintf(stderr, "host_bench: module error %.21s point %d\n", ctx->err_tag[i], (int)ctx->err_point[i]);
}

/* Runs the row's work `calls` times: 0, or -1 when a call failed. */
static int run_row(const row *r, long calls) {
    for (long i = 0; i < calls; ++i) {
        if (r->kind == ROW_DES) {
            des_args args = {des_buffer, (int32_t)r->bytes, des_key, des_iv, r->des_mode, r->des_direction};
            lib_request request = {BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &args};
            if (lib_call(&request) != 0) return -1;
        } else if (r->kind == ROW_CRC) {
            int32_t crc = 0;
            file_crc_args args = {file_path, r->crc_mode, &crc};
            lib_request request = {BRODIX1D_LIB_GROUP_SERVICE, BRODIX1D_LIB_CMD_FILE_CRC, &args};
            if (lib_call(&request) != 0) return -1;
            sink += crc;
        } else {
            int64_t got = read_loop(file_path, read_buffer);
            if (got < 0) return -1;
            sink += got;
        }
    }
    return 0;
}

/* Nanoseconds per call of one repetition, or a negative value on failure. */
static double time_row(const row *r, long calls) {
    double start = now_ns();
    if (run_row(r, calls) != 0) return -1.0;
    return (now_ns() - start) / (double)calls;
}

static int compare_double(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double median(const double *v, int n, double *lo, double *hi) {
    double s[HB_MAX_REPS];
    memcpy(s, v, (size_t)n * sizeof *s);
    qsort(s, (size_t)n, sizeof *s, compare_double);
    *lo = s[0];
    *hi = s[n - 1];
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2.0;
}

static int wanted(const char *name, char **filters, int nfilters) {
    if (nfilters == 0) return 1;
    for (int i = 0; i < nfilters; ++i)
        if (strstr(name, filters[i]) != NULL) return 1;
    return 0;
}

static void usage(FILE *out) {
    fprintf(out,
            "usage: host_bench [--module PATH] [--file PATH] [--reps N] [--ms MS] [--crc-modes LIST] [--only TEXT]...\n"
            "Times the module's lib as a host calls it and prints one line per row:\n"
            "  NAME MEDIAN_NS MIN_NS MAX_NS CALLS_PER_REPETITION   (nanoseconds per call)\n"
            "  --module PATH     the module to load (default: " HB_MODULE_NAME
            " beside this program)\n"
            "  --file PATH       the file for the checksum rows and the read loop (without it: DES rows only)\n"
            "  --reps N          repetitions per row, the median is reported (default 9, at most %d)\n"
            "  --ms MS           least time of one repetition in milliseconds (default 20)\n"
            "  --crc-modes LIST  checksum modes, comma-separated digits 0..7 (default 0,1,2,3)\n"
            "  --only TEXT       only the rows whose name contains TEXT (may repeat)\n",
            HB_MAX_REPS);
}

int main(int argc, char **argv) {
    const char *module_path = NULL;
    const char *crc_modes = "0,1,2,3";
    int reps = 9;
    double rep_ms = 20.0;
    char *filters[16];
    int nfilters = 0;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            usage(stdout);
            return 0;
        }
        if (v == NULL) {
            fprintf(stderr, "host_bench: unknown argument or missing value: %s\n", a);
            usage(stderr);
            return 2;
        }
        ++i;
        if (strcmp(a, "--module") == 0) {
            module_path = v;
        } else if (strcmp(a, "--file") == 0) {
            file_path = v;
        } else if (strcmp(a, "--reps") == 0) {
            reps = atoi(v);
        } else if (strcmp(a, "--ms") == 0) {
            rep_ms = atof(v);
        } else if (strcmp(a, "--crc-modes") == 0) {
            crc_modes = v;
        } else if (strcmp(a, "--only") == 0 && nfilters < 16) {
            filters[nfilters++] = argv[i];
        } else {
            fprintf(stderr, "host_bench: unknown argument: %s\n", a);
            usage(stderr);
            return 2;
        }
    }
    if (reps < 1 || reps > HB_MAX_REPS || !(rep_ms > 0.0)) {
        fprintf(stderr, "host_bench: --reps must be 1..%d and --ms positive\n", HB_MAX_REPS);
        return 2;
    }

    char module_buf[4096];
    if (module_path == NULL) {
        size_t len = own_folder(module_buf, sizeof module_buf - sizeof HB_MODULE_NAME);
        if (len == 0) {
            fprintf(stderr, "host_bench: cannot find this program's folder; name the module with --module\n");
            return 2;
        }
        memcpy(module_buf + len, HB_MODULE_NAME, sizeof HB_MODULE_NAME);
        module_path = module_buf;
    }
    void *module = load_module(module_path, &lib_call);
    if (module == NULL) return 1;
    lib_module_handle handle = module; /* the handshake proves that we loaded the module */
    lib_request hello = {BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &handle};
    if (lib_call(&hello) != 0) {
        fprintf(stderr, "host_bench: the handshake with %s failed\n", module_path);
        return 1;
    }

    /* The rows. */
    static row rows[HB_MAX_ROWS];
    int nrows = 0;
    static const size_t des_sizes[] = {8, 64, 4096, 1024 * 1024};
    static const struct {
        const char *name;
        int32_t mode, direction;
    } des_kinds[] = {{"ecb-enc", BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT},
                     {"ecb-dec", BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT},
                     {"cbc-enc", BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT},
                     {"cbc-dec", BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT}};
    for (size_t s = 0; s < sizeof des_sizes / sizeof des_sizes[0]; ++s) {
        for (size_t k = 0; k < sizeof des_kinds / sizeof des_kinds[0]; ++k) {
            row *r = &rows[nrows];
            const unsigned long n = (unsigned long)des_sizes[s];
            if (n >= 1024 * 1024)
                snprintf(r->name, sizeof r->name, "des-%s-%luM", des_kinds[k].name, n >> 20);
            else if (n >= 1024)
                snprintf(r->name, sizeof r->name, "des-%s-%luK", des_kinds[k].name, n >> 10);
            else
                snprintf(r->name, sizeof r->name, "des-%s-%lu", des_kinds[k].name, n);
            r->kind = ROW_DES;
            r->des_mode = des_kinds[k].mode;
            r->des_direction = des_kinds[k].direction;
            r->bytes = des_sizes[s];
            if (wanted(r->name, filters, nfilters)) ++nrows;
        }
    }
    if (file_path != NULL) {
        for (const char *m = crc_modes; *m != '\0'; ++m) {
            if (*m == ',') continue;
            if (*m < '0' || *m > '7' || nrows >= HB_MAX_ROWS - 1) {
                fprintf(stderr, "host_bench: --crc-modes takes digits 0..7 separated by commas\n");
                return 2;
            }
            row *r = &rows[nrows];
            snprintf(r->name, sizeof r->name, "crc-mode%c", *m);
            r->kind = ROW_CRC;
            r->crc_mode = (int8_t)(*m - '0');
            if (wanted(r->name, filters, nfilters)) ++nrows;
        }
        row *r = &rows[nrows];
        snprintf(r->name, sizeof r->name, "read-loop");
        r->kind = ROW_READ;
        if (wanted(r->name, filters, nfilters)) ++nrows;
    }
    if (nrows == 0) {
        fprintf(stderr, "host_bench: no row selected\n");
        return 2;
    }

    des_buffer = malloc(1024 * 1024);
    read_buffer = malloc(HB_READ_BLOCK);
    if (des_buffer == NULL || read_buffer == NULL) {
        fprintf(stderr, "host_bench: out of memory\n");
        return 1;
    }
    for (size_t i = 0; i < 1024 * 1024; ++i) des_buffer[i] = (unsigned char)(i * 131u + 7u);

    /* Each row's call count per repetition: enough calls to last the least repetition time, counted after one
     * call that is not (it pays what happens once: the first touch of the buffers and the code, the file's pages
     * into the cache, an emulator's translation). */
    const double rep_ns = rep_ms * 1e6;
    for (int i = 0; i < nrows; ++i) {
        row *r = &rows[i];
        long calls = 1;
        for (int first = 1;; first = 0) {
            double per_call = time_row(r, calls);
            if (first && per_call >= 0) continue;
            if (per_call * (double)calls >= rep_ns && calls < 4 && per_call >= 0) {
                /* A stop decided on one or a few calls: a second look, so one slow call does not decide it. */
                double again = time_row(r, calls);
                if (again >= 0 && again < per_call) per_call = again;
            }
            if (per_call < 0) {
                fprintf(stderr, "host_bench: %s: the call failed\n", r->name);
                if (r->kind != ROW_READ) print_module_errors();
                return 1;
            }
            if (per_call * (double)calls >= rep_ns || calls >= (1L << 24)) break;
            double want = rep_ns / (per_call > 1.0 ? per_call : 1.0) * 1.1;
            calls = want > (double)(1L << 24) ? (1L << 24) : (long)want + 1;
        }
        r->calls = calls;
    }

    /* The repetitions: all rows in turn, `reps` times. */
    for (int k = 0; k < reps; ++k) {
        for (int i = 0; i < nrows; ++i) {
            double per_call = time_row(&rows[i], rows[i].calls);
            if (per_call < 0) {
                fprintf(stderr, "host_bench: %s: the call failed\n", rows[i].name);
                return 1;
            }
            rows[i].ns[k] = per_call;
        }
    }

    printf("# host_bench %s module=%s", HB_TARGET, module_path);
    if (file_path != NULL) printf(" file=%s", file_path);
    printf(" reps=%d\n# row median_ns min_ns max_ns calls_per_rep\n", reps);
    const row *read_row = NULL;
    for (int i = 0; i < nrows; ++i) {
        double lo, hi;
        double med = median(rows[i].ns, reps, &lo, &hi);
        if (rows[i].kind == ROW_READ) read_row = &rows[i];
        printf("%s %.1f %.1f %.1f %ld\n", rows[i].name, med, lo, hi, rows[i].calls);
    }
    /* Each checksum row against the read loop: the median of the ratios of the same repetition, which ran
     * next to each other. */
    for (int i = 0; i < nrows && read_row != NULL; ++i) {
        if (rows[i].kind != ROW_CRC) continue;
        double ratio[HB_MAX_REPS], lo, hi;
        for (int k = 0; k < reps; ++k) ratio[k] = rows[i].ns[k] / read_row->ns[k];
        printf("# ratio %s/read-loop %.3f\n", rows[i].name, median(ratio, reps, &lo, &hi));
    }
    fflush(stdout);
    free(des_buffer);
    free(read_buffer);
#if defined(_WIN32)
    FreeLibrary((HMODULE)module);
#else
    dlclose(module);
#endif
    return 0;
}
