// Throughput of the cipher command (ECB and CBC, both directions) beside OpenSSL's DES on the same buffers.
// After the runs a summary gives each pair's ratio (command speed / OpenSSL speed).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/des.h>
// OpenSSL names its direction flags like the module's header (with other values): keep the module's.
#undef BRODIX1D_DES_ENCRYPT
#undef BRODIX1D_DES_DECRYPT

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "brodix1d.h"
#include "cipher/des_command.h"
#include "cipher/des_lanes.h"

namespace {

const std::uint8_t kKey[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
const std::uint8_t kIv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};

// OpenSSL's direction flags: 1 encrypts, 0 decrypts.
constexpr int openssl_encrypt = 1;
constexpr int openssl_decrypt = 0;

std::vector<std::uint8_t> make_buffer(std::int64_t size) {
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return buf;
}

// One call of the command per iteration: key schedule and the whole buffer, as a host pays for it.
void command(benchmark::State &state, std::int32_t mode, std::int32_t direction) {
    auto buf = make_buffer(state.range(0));
    const des_args args{buf.data(), static_cast<std::int32_t>(buf.size()), kKey, kIv, mode, direction};
    for (auto _ : state) {
        benchmark::DoNotOptimize(brodix1d::des_command(&args));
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
constexpr std::int64_t kSizes[] = {8, 64, 64 << 10, 1 << 20};

void register_all() {
    for (const work &w : kWork) {
        const std::string base = std::string("des/") + w.name;
        for (const std::int64_t size : kSizes) {
            benchmark::RegisterBenchmark((base + "/command").c_str(), command, w.mode, w.direction)->Arg(size);
            benchmark::RegisterBenchmark((base + "/openssl").c_str(), openssl, w.mode, w.direction)->Arg(size);
        }
    }
    const std::pair<const char *, brodix1d::des_lanes> forms[] = {{"short", brodix1d::des_lanes::avx512_short},
                                                                  {"batch128", brodix1d::des_lanes::avx512_128},
                                                                  {"avx2_short", brodix1d::des_lanes::avx2_short},
                                                                  {"avx2_batch", brodix1d::des_lanes::avx2}};
    for (const auto &[name, which] : forms) {
        if (!brodix1d::des_lanes_available(which)) continue;
        for (const std::int64_t blocks : {8, 16, 24, 32, 48, 64})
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
        std::printf("\n%-14s %8s %16s %16s %8s\n", "work", "bytes", "command MiB/s", "OpenSSL MiB/s", "ratio");
        for (const work &w : kWork) {
            for (const std::int64_t bytes : kSizes) {
                const std::string size = std::to_string(bytes);
                const std::string base = std::string("des/") + w.name;
                const auto c = speed_.find(base + "/command/" + size);
                const auto o = speed_.find(base + "/openssl/" + size);
                if (c == speed_.end() || o == speed_.end()) continue;
                std::printf("%-14s %8s %16.1f %16.1f %8.2f\n", w.name, size.c_str(), c->second / 1048576.0,
                            o->second / 1048576.0, c->second / o->second);
            }
        }
    }

private:
    std::map<std::string, double> speed_;
};

}  // namespace

int main(int argc, char **argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
