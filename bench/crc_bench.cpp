// Throughput of the CRC code beside the established libraries, in one process, with the ratios printed at the
// end (above 1.0: ours is faster).
//
// - Every variant (width 16 and 32, types 0..3) of the table-driven calculator, a whole crc16()/crc32() over a
//   buffer, on 16 MiB and on 4 KiB, beside ISA-L's function of the same width and bit order (crc16_t10dif,
//   crc32_ieee, crc32_gzip_refl; ISA-L has no reflected CRC-16, so those two stand beside the faster of
//   crc16_t10dif and crc32_gzip_refl) and beside zlib's crc32.
// - The file checksum command on a cached 1 GiB file beside a loop of 128 KiB read() calls over the same file.
//
// BRODIX1D_CRC_ENGINE=portable|pclmul|vpclmul256|vpclmul512 runs the calculator on one engine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <isa-l/crc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "containers/buf_desc.h"
#include "crc/calcrc_hs1.h"
#include "crc/crc_engine.h"
#include "crc/file_crc.h"

namespace {

constexpr std::size_t big = 16u << 20;
constexpr std::size_t small = 4u << 10;
constexpr std::size_t file_size = std::size_t{1} << 30;
constexpr std::size_t read_block = 128u << 10;

const std::vector<unsigned char> &bench_buffer() {
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(big);
        std::mt19937 rng(1);
        for (auto &b : d) b = static_cast<unsigned char>(rng());
        return d;
    }();
    return data;
}

std::string &bench_file() {
    static std::string path;
    return path;
}

void bytes_done(benchmark::State &state, std::size_t n) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

// ours/<width>/type:<t>/<bytes>
template <int Width>
void ours(benchmark::State &state) {
    auto &data = bench_buffer();
    const auto n = static_cast<std::size_t>(state.range(1));
    brodix1d::buf_desc desc(static_cast<std::int32_t>(n), const_cast<unsigned char *>(data.data()));
    brodix1d::calcrc_hs1 calc;
    calc.src_buf = &desc;
    calc.init_value = 0;
    calc.type = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        if constexpr (Width == 16)
            benchmark::DoNotOptimize(calc.crc16());
        else
            benchmark::DoNotOptimize(calc.crc32());
    }
    if (calc.status != 0) state.SkipWithError("calculator failed");
    bytes_done(state, n);
}

// The buffer operation alone, its table built once beforehand: the part of a computation that the engines do.
void ours_buffer_only(benchmark::State &state) {
    auto &data = bench_buffer();
    const auto n = static_cast<std::size_t>(state.range(1));
    brodix1d::buf_desc desc(static_cast<std::int32_t>(n), const_cast<unsigned char *>(data.data()));
    brodix1d::calcrc_hs1 calc;
    const auto t = static_cast<std::int32_t>(state.range(0));
    if (calc.build_table32(t) != 0) state.SkipWithError("no table");
    for (auto _ : state) benchmark::DoNotOptimize(calc.buf_crc32(&desc, 0, t));
    bytes_done(state, n);
}

void isal_crc16_t10dif(benchmark::State &state) {
    auto &data = bench_buffer();
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc16_t10dif(0, data.data(), static_cast<std::uint64_t>(n)));
    bytes_done(state, n);
}

void isal_crc32_ieee(benchmark::State &state) {
    auto &data = bench_buffer();
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32_ieee(0, data.data(), static_cast<std::uint64_t>(n)));
    bytes_done(state, n);
}

void isal_crc32_gzip_refl(benchmark::State &state) {
    auto &data = bench_buffer();
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32_gzip_refl(0, data.data(), static_cast<std::uint64_t>(n)));
    bytes_done(state, n);
}

void zlib_crc32(benchmark::State &state) {
    auto &data = bench_buffer();
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(n)));
    bytes_done(state, n);
}

// Mode 0..7 of the file checksum command (width and type follow from it).
void file_command(benchmark::State &state) {
    const auto mode = static_cast<std::int8_t>(state.range(0));
    std::int32_t result = 0;
    for (auto _ : state) {
        if (brodix1d::file_crc(bench_file().c_str(), mode, &result) != 0) {
            state.SkipWithError("file_crc failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    bytes_done(state, file_size);
}

void read_loop(benchmark::State &state) {
    std::vector<unsigned char> block(read_block);
    for (auto _ : state) {
        const int fd = open(bench_file().c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        std::size_t total = 0;
        for (ssize_t n; (n = read(fd, block.data(), block.size())) > 0;) total += static_cast<std::size_t>(n);
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    bytes_done(state, file_size);
}

BENCHMARK(ours<16>)->ArgNames({"type", "bytes"})->ArgsProduct({{0, 1, 2, 3}, {big, small}});
BENCHMARK(ours<32>)->ArgNames({"type", "bytes"})->ArgsProduct({{0, 1, 2, 3}, {big, small}});
BENCHMARK(ours_buffer_only)->ArgNames({"type", "bytes"})->ArgsProduct({{0, 2}, {big, small}});
BENCHMARK(isal_crc16_t10dif)->ArgName("bytes")->Arg(big)->Arg(small);
BENCHMARK(isal_crc32_ieee)->ArgName("bytes")->Arg(big)->Arg(small);
BENCHMARK(isal_crc32_gzip_refl)->ArgName("bytes")->Arg(big)->Arg(small);
BENCHMARK(zlib_crc32)->ArgName("bytes")->Arg(big)->Arg(small);
BENCHMARK(file_command)->ArgName("mode")->Arg(3)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(read_loop)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the time per iteration of every run (the best of its repetitions, in processor time where one thread
// works, since the machine may be shared) for the ratios.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;
    ratio_reporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.str();
            // The file command may read with two threads: it is timed by the clock, as its peer is.
            const bool by_clock = name.rfind("file_command", 0) == 0 || name.rfind("read_loop", 0) == 0;
            const double t = by_clock ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
            auto it = best.find(name);
            if (it == best.end() || t < it->second) best[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double get(const std::string &name) const {
        const auto it = best.find(name);
        return it == best.end() ? 0.0 : it->second;
    }
};

void print_ratios(const ratio_reporter &rep) {
    std::printf("\nRatios (time of the peer / time of ours; above 1.0 ours is faster), engine %s\n",
                brodix1d::crc_engine::name(brodix1d::crc_engine::active()));
    for (std::size_t n : {big, small}) {
        const std::string sz = std::to_string(n);
        const double t10dif = rep.get("isal_crc16_t10dif/bytes:" + sz);
        const double ieee = rep.get("isal_crc32_ieee/bytes:" + sz);
        const double refl = rep.get("isal_crc32_gzip_refl/bytes:" + sz);
        const double zl = rep.get("zlib_crc32/bytes:" + sz);
        for (int w : {16, 32})
            for (int t = 0; t < 4; ++t) {
                const double mine =
                    rep.get("ours<" + std::to_string(w) + ">/type:" + std::to_string(t) + "/bytes:" + sz);
                const bool msb = t < 2;
                double peer = 0;
                const char *peer_name = "";
                if (w == 16 && msb) {
                    peer = t10dif;
                    peer_name = "crc16_t10dif";
                } else if (w == 32 && msb) {
                    peer = ieee;
                    peer_name = "crc32_ieee";
                } else if (w == 32) {
                    peer = refl;
                    peer_name = "crc32_gzip_refl";
                } else {
                    peer = std::min(t10dif, refl);
                    peer_name = t10dif <= refl ? "crc16_t10dif" : "crc32_gzip_refl";
                }
                if (mine <= 0 || peer <= 0) continue;
                std::printf("  %8zu bytes  crc%d type %d: %6.2f GB/s  %.2fx ISA-L %-16s %.2fx zlib crc32\n", n, w, t,
                            static_cast<double>(n) / mine, peer / mine, peer_name, zl / mine);
            }
    }
    const double cmd3 = rep.get("file_command/mode:3/real_time"), cmd2 = rep.get("file_command/mode:2/real_time");
    const double rl = rep.get("read_loop/real_time");
    if (cmd3 > 0 && rl > 0)
        std::printf("  file command, 1 GiB cached, mode 3: %.2fx the 128 KiB read() loop; mode 2: %.2fx\n", rl / cmd3,
                    cmd2 > 0 ? rl / cmd2 : 0.0);
}

// The file is written once, read once more so that it is in the page cache, and removed at the end.
bool make_bench_file() {
    bench_file() =
        (std::filesystem::temp_directory_path() / ("brodix1d-crc-bench-" + std::to_string(std::random_device{}())))
            .string();
    std::FILE *f = std::fopen(bench_file().c_str(), "wb");
    if (f == nullptr) return false;
    std::vector<unsigned char> chunk(1u << 20);
    std::mt19937 rng(2);
    bool ok = true;
    for (auto &b : chunk) b = static_cast<unsigned char>(rng());
    for (std::size_t done = 0; ok && done < file_size; done += chunk.size()) {
        chunk[done / chunk.size() % chunk.size()] ^= 0x5Au;  // no two megabytes alike
        ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
    }
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!make_bench_file()) {
        std::fprintf(stderr, "cannot create the benchmark file %s\n", bench_file().c_str());
        std::error_code ec;
        std::filesystem::remove(bench_file(), ec);
        return 1;
    }
    ratio_reporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    print_ratios(rep);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove(bench_file(), ec);
    return 0;
}
