// Throughput of the table-driven CRC calculator on a 16 MiB buffer beside zlib's crc32, and of the file checksum
// command on a cached 256 MiB file beside a plain read of the same file in 8192-byte blocks.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "containers/buf_desc.h"
#include "crc/calcrc_hs1.h"
#include "crc/file_crc.h"

namespace {

constexpr std::size_t buffer_size = 16u << 20;
constexpr std::size_t file_size = 256u << 20;
constexpr std::size_t read_block = 8192;

std::vector<unsigned char> &bench_buffer() {
    static std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(buffer_size);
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

template <int Width>
void table_driven(benchmark::State &state) {
    auto &data = bench_buffer();
    brodix1d::buf_desc desc(static_cast<std::int32_t>(data.size()), data.data());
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

void zlib_crc32(benchmark::State &state) {
    auto &data = bench_buffer();
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}

void plain_read(benchmark::State &state) {
    std::vector<unsigned char> block(read_block);
    for (auto _ : state) {
        std::FILE *f = std::fopen(bench_file().c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        std::size_t total = 0;
        while (const std::size_t n = std::fread(block.data(), 1, block.size(), f)) total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}

BENCHMARK(table_driven<16>)->ArgName("type")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(table_driven<32>)->ArgName("type")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(zlib_crc32)->Unit(benchmark::kMillisecond);
BENCHMARK(file_command)->ArgName("mode")->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_read)->Unit(benchmark::kMillisecond);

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
    for (std::size_t done = 0; ok && done < file_size; done += chunk.size()) {
        for (auto &b : chunk) b = static_cast<unsigned char>(rng());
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove(bench_file(), ec);
    return 0;
}
