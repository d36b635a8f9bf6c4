// The work done on every frame or every key: converting the screen to 32-bit
// pixels (against a plain copy of the same output), a full-screen bar, and
// the move count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "bgi/palette.h"
#include "game/state.h"

namespace {

constexpr std::size_t kPixels = bgi::kScreenWidth * bgi::kScreenHeight;

void BM_ConvertFrame(benchmark::State& state) {
    bgi::Frame& frame = bgi::screen();
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i % 16);
    std::vector<std::uint32_t> out(kPixels);
    for (auto _ : state) {
        bgi::convert_frame(frame, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_ConvertFrame);

// The yardstick: copying the 1.2 MB of 32-bit output that a conversion writes.
void BM_CopyConvertedFrame(benchmark::State& state) {
    std::vector<std::uint32_t> in(kPixels, 0x55FF55), out(kPixels);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kPixels * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_CopyConvertedFrame);

void BM_FullScreenBar(benchmark::State& state) {
    bgi::setfillstyle(bgi::SOLID_FILL, bgi::CYAN);
    for (auto _ : state) {
        bgi::bar(0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullScreenBar);

void BM_PatternedFullScreenBar(benchmark::State& state) {
    const char pattern[8] = {char(0xFE), char(0xBC), char(0xDA), char(0xE4), char(0xE2), char(0xC0), char(0x88), 0};
    bgi::setfillpattern(pattern, bgi::BLUE);
    for (auto _ : state) {
        bgi::bar(0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PatternedFullScreenBar);

void BM_Check(benchmark::State& state) {
    reset_game_state();
    board[3][3] = 0;
    for (auto _ : state) benchmark::DoNotOptimize(check());
}
BENCHMARK(BM_Check);

}  // namespace
