// Throughput of the module's DES through its entry `lib` (ECB and CBC, both directions; every call schedules its
// key) beside OpenSSL's DES on the same buffers, OpenSSL also scheduling the key on every call.  After the runs a
// summary gives each pair's ratio, OpenSSL's time over the module's (above 1: the module is faster), and the forms
// in use.  BRODIX1D_CPU_OFF=avx512 in the environment measures the forms of processors without AVX-512.
//
// The rows lib_previous run the same bulk work through a second copy of the batch forms built with the earlier
// S-box circuits (bench/CMakeLists.txt), in the form that the module would choose, so that one run compares the
// circuit sets on this processor class.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/des.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "brodix1d.h"
#include "cipher/bitslice/des_lanes.h"
#include "cipher/chain/des_chain.h"
#include "host/module_entry.h"
#include "platform/cpu_features.h"

// The batch forms with the earlier circuits (des_previous_forms in bench/CMakeLists.txt).
namespace brodix1d::des_form_previous {
void ecb_portable(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_portable(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#if BRODIX1D_DES_SSE2
void ecb_sse2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_sse2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
#if BRODIX1D_DES_AVX2
void ecb_avx2(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx2(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
#if BRODIX1D_DES_AVX512
void ecb_avx512(const unsigned char *key, bool encrypt, unsigned char *p, std::size_t n) noexcept;
void cbc_decrypt_avx512(const unsigned char *key, unsigned char *iv, unsigned char *p, std::size_t n) noexcept;
#endif
}  // namespace brodix1d::des_form_previous

namespace {

const std::uint8_t kKey[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const std::uint8_t kIv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};

// OpenSSL's direction flags (1 encrypts, 0 decrypts: the other way round from the module's).
constexpr int openssl_encrypt = DES_ENCRYPT;
constexpr int openssl_decrypt = DES_DECRYPT;

std::vector<std::uint8_t> make_buffer(std::int64_t size) {
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return buf;
}

// The module as a host finds it: attached and opened by the handshake, so that `lib` serves the cipher command.
bool open_module() {
    static int instance_token = 0;
    brodix1d::host::dll_entry(&instance_token, brodix1d::host::reason_process_attach);
    lib_module_handle handle = &instance_token;
    lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_HANDSHAKE, &handle};
    return lib(&req) == 0;
}

// One call of `lib` per iteration: key schedule and the whole buffer, as a host pays for it.
void module(benchmark::State &state, std::int32_t mode, std::int32_t direction) {
    auto buf = make_buffer(state.range(0));
    des_args args{buf.data(), static_cast<std::int32_t>(buf.size()), kKey, kIv, mode, direction};
    lib_request req{BRODIX1D_LIB_GROUP_MODULE, BRODIX1D_LIB_CMD_CIPHER, &args};
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib(&req));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// OpenSSL with the same work per iteration: key schedule, then the buffer in place.
void openssl(benchmark::State &state, std::int32_t mode, std::int32_t direction) {
    auto buf = make_buffer(state.range(0));
    DES_cblock key;
    std::memcpy(key, kKey, 8);
    const int enc = direction == BRODIX1D_DES_ENCRYPT ? openssl_encrypt : openssl_decrypt;
    for (auto _ : state) {
        DES_key_schedule ks;
        DES_set_key_unchecked(&key, &ks);
        if (mode == BRODIX1D_DES_MODE_CBC) {
            DES_cblock iv;
            std::memcpy(iv, kIv, 8);
            DES_ncbc_encrypt(buf.data(), buf.data(), static_cast<long>(buf.size()), &ks, &iv, enc);
        } else {
            for (std::size_t i = 0; i + 8 <= buf.size(); i += 8) {
                auto *block = reinterpret_cast<DES_cblock *>(buf.data() + i);
                DES_ecb_encrypt(block, block, &ks, enc);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The earlier circuits' batch form of the class that the module chooses: ECB and CBC decryption.
struct previous_form {
    void (*ecb)(const unsigned char *, bool, unsigned char *, std::size_t) noexcept;
    void (*cbc_decrypt)(const unsigned char *, unsigned char *, unsigned char *, std::size_t) noexcept;
};
previous_form previous_for_best() {
    namespace f = brodix1d::des_form_previous;
    switch (brodix1d::des_lanes_best()) {
#if BRODIX1D_DES_AVX512
        case brodix1d::des_lanes::avx512:
            return {f::ecb_avx512, f::cbc_decrypt_avx512};
#endif
#if BRODIX1D_DES_AVX2
        case brodix1d::des_lanes::avx2:
            return {f::ecb_avx2, f::cbc_decrypt_avx2};
#endif
#if BRODIX1D_DES_SSE2
        case brodix1d::des_lanes::sse2:
            return {f::ecb_sse2, f::cbc_decrypt_sse2};
#endif
        default:
            return {f::ecb_portable, f::cbc_decrypt_portable};
    }
}

// The bulk work of `module` through the earlier circuits: the whole buffer in one call of the batch form.
void previous(benchmark::State &state, std::int32_t mode, std::int32_t direction) {
    auto buf = make_buffer(state.range(0));
    const previous_form form = previous_for_best();
    for (auto _ : state) {
        if (mode == BRODIX1D_DES_MODE_CBC) {
            unsigned char iv[8];
            std::memcpy(iv, kIv, 8);
            form.cbc_decrypt(kKey, iv, buf.data(), buf.size() / 8);
        } else {
            form.ecb(kKey, direction == BRODIX1D_DES_ENCRYPT, buf.data(), buf.size() / 8);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// ECB encryption of a run of blocks in one forced form, key schedule included: where the short-run path
// (one chain per block) stops beating the narrowest bitsliced batch sets des_lanes.cpp's short_run.
void form(benchmark::State &state, brodix1d::des_lanes which) {
    auto buf = make_buffer(8 * state.range(0));
    brodix1d::des_lanes_force(which);
    for (auto _ : state) {
        brodix1d::des_lanes_ecb(kKey, true, buf.data(), buf.size() / 8);
        benchmark::ClobberMemory();
    }
    brodix1d::des_lanes_force(brodix1d::des_lanes::automatic);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buf.size()));
}

// CBC encryption in one forced chain form, key schedule included: the order of des_chain_best.
void chain(benchmark::State &state, brodix1d::des_chain_form which) {
    auto buf = make_buffer(state.range(0));
    brodix1d::des_chain_force(which);
    for (auto _ : state) {
        unsigned char iv[8];
        std::memcpy(iv, kIv, 8);
        brodix1d::des_chain_cbc_encrypt(kKey, iv, buf.data(), buf.size() / 8);
        benchmark::ClobberMemory();
    }
    brodix1d::des_chain_force(brodix1d::des_chain_form::automatic);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

const char *chain_name(brodix1d::des_chain_form f) {
    switch (f) {
        case brodix1d::des_chain_form::avx512:
            return "avx512";
        case brodix1d::des_chain_form::avx2:
            return "avx2";
        case brodix1d::des_chain_form::bmi2:
            return "bmi2";
        case brodix1d::des_chain_form::multiply:
            return "multiply";
        default:
            return "scalar";
    }
}

struct work {
    const char *name;
    std::int32_t mode;
    std::int32_t direction;
};
constexpr work kWork[] = {{"ecb_encrypt", BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_ENCRYPT},
                          {"ecb_decrypt", BRODIX1D_DES_MODE_ECB, BRODIX1D_DES_DECRYPT},
                          {"cbc_encrypt", BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_ENCRYPT},
                          {"cbc_decrypt", BRODIX1D_DES_MODE_CBC, BRODIX1D_DES_DECRYPT}};

// Short buffers (one block, one cache line), where the key schedule weighs most, and long ones.
constexpr std::int64_t kSizes[] = {8, 64, 4 << 10, 1 << 20};

void register_all() {
    for (const work &w : kWork) {
        const std::string base = std::string("des/") + w.name;
        for (const std::int64_t size : kSizes) {
            benchmark::RegisterBenchmark((base + "/lib").c_str(), module, w.mode, w.direction)->Arg(size);
            benchmark::RegisterBenchmark((base + "/openssl").c_str(), openssl, w.mode, w.direction)->Arg(size);
            // CBC encryption is a chain, not a batch: no circuit of the batch forms is in it.
            const bool batched = !(w.mode == BRODIX1D_DES_MODE_CBC && w.direction == BRODIX1D_DES_ENCRYPT);
            if (batched && size >= 4096)
                benchmark::RegisterBenchmark((base + "/lib_previous").c_str(), previous, w.mode, w.direction)
                    ->Arg(size);
        }
    }
    const std::pair<const char *, brodix1d::des_lanes> forms[] = {
        {"short", brodix1d::des_lanes::avx512_short},     {"batch128", brodix1d::des_lanes::avx512_128},
        {"avx2_short", brodix1d::des_lanes::avx2_short},  {"avx2_batch", brodix1d::des_lanes::avx2},
        {"sse2_batch", brodix1d::des_lanes::sse2},        {"scalar_short", brodix1d::des_lanes::scalar_short},
        {"ssse3_short", brodix1d::des_lanes::ssse3_short}};
    for (const brodix1d::des_chain_form f :
         {brodix1d::des_chain_form::scalar, brodix1d::des_chain_form::bmi2, brodix1d::des_chain_form::avx2,
          brodix1d::des_chain_form::avx512, brodix1d::des_chain_form::multiply}) {
        if (!brodix1d::des_chain_available(f)) continue;
        for (const std::int64_t size : {8, 4 << 10, 1 << 20})
            benchmark::RegisterBenchmark((std::string("des/chain/") + chain_name(f)).c_str(), chain, f)->Arg(size);
    }
    for (const auto &[name, which] : forms) {
        if (!brodix1d::des_lanes_available(which)) continue;
        for (const std::int64_t blocks : {1, 2, 4, 8, 12, 16, 24, 32, 48, 64})
            benchmark::RegisterBenchmark((std::string("des/form/") + name).c_str(), form, which)->Arg(blocks);
    }
}

// Console output as usual, then one line per (work, size): both speeds and their ratio.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) speed_[r.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nCBC encryption chain form: %s; AVX-512 %s\n", chain_name(brodix1d::des_chain_best()),
                    brodix1d::platform::cpu_has(brodix1d::platform::cpu_avx512_all) ? "on" : "off");
        std::printf("%-14s %8s %16s %16s %8s %16s\n", "work", "bytes", "lib MiB/s", "OpenSSL MiB/s", "ratio",
                    "previous ratio");
        for (const work &w : kWork) {
            for (const std::int64_t bytes : kSizes) {
                const std::string size = std::to_string(bytes);
                const std::string base = std::string("des/") + w.name;
                const auto c = speed_.find(base + "/lib/" + size);
                const auto o = speed_.find(base + "/openssl/" + size);
                if (c == speed_.end() || o == speed_.end()) continue;
                std::printf("%-14s %8s %16.1f %16.1f %8.2f", w.name, size.c_str(), c->second / 1048576.0,
                            o->second / 1048576.0, c->second / o->second);
                // The same work through the earlier circuits, against the same OpenSSL run.
                const auto p = speed_.find(base + "/lib_previous/" + size);
                if (p != speed_.end()) std::printf(" %16.2f", p->second / o->second);
                std::printf("\n");
            }
        }
    }

private:
    std::map<std::string, double> speed_;
};

}  // namespace

int main(int argc, char **argv) {
    if (!open_module()) {
        std::fprintf(stderr, "des_bench: the module refused the handshake\n");
        return 1;
    }
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
