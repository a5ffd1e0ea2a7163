// Speed of every effect of the effect table and of the resampling resize on a 24-megapixel
// photo-like picture. The counter ms/MP is the time per megapixel of the picture worked on
// (the source picture for resizes).
#include "imaging/effect_table.h"
#include "imaging/resize.h"
#include "support/picture_makers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace vistrel {
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const Picture& photo() {
    static const Picture picture = test::makePhotoLikePicture(kWidth, kHeight, 11);
    return picture;
}

void setMillisecondsPerMegapixel(benchmark::State& state, const Picture& picture) {
    const double megapixels = double(picture.width()) * picture.height() / 1e6;
    // Inverted rate: elapsed seconds / (megapixels / 1000) per iteration = ms per megapixel.
    state.counters["ms/MP"] = benchmark::Counter(
        megapixels / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void benchmarkEffect(benchmark::State& state, EffectId id) {
    const EffectInfo& effect = effectInfo(id);
    // A middle amount: large enough that Pixelate, Spray and Turn to sand do real work.
    const int amount = effect.takesAmount() ? (effect.amountMaximum == 5 ? 2 : 16) : 0;
    Picture picture;
    Picture scratch;
    for (auto _ : state) {
        state.PauseTiming();
        picture = photo(); // every run starts from the same picture
        state.ResumeTiming();
        applyEffect(id, picture, amount, scratch);
        benchmark::DoNotOptimize(picture.data());
        benchmark::DoNotOptimize(scratch.data());
    }
    setMillisecondsPerMegapixel(state, photo());
}

void benchmarkResize(benchmark::State& state, int width, int height) {
    for (auto _ : state) {
        Picture picture = resampleBilinear(photo(), width, height);
        benchmark::DoNotOptimize(picture.data());
    }
    setMillisecondsPerMegapixel(state, photo());
}

void benchmarkFallbackResize(benchmark::State& state, int width, int height) {
    for (auto _ : state) {
        Picture picture = resampleBlockAverage(photo(), width, height);
        benchmark::DoNotOptimize(picture.data());
    }
    setMillisecondsPerMegapixel(state, photo());
}

// The floor of every effect that returns a new picture (rotations, resizes, Fake HDR): getting
// and first touching 72 MB of fresh memory.
void benchmarkNewPicture(benchmark::State& state) {
    for (auto _ : state) {
        Picture picture(kWidth, kHeight);
        picture.fill(1, 2, 3);
        benchmark::DoNotOptimize(picture.data());
    }
    setMillisecondsPerMegapixel(state, photo());
}

const bool registered = [] {
    benchmark::RegisterBenchmark("baseline/new_24MP_picture", &benchmarkNewPicture)
        ->Unit(benchmark::kMillisecond);
    for (const EffectInfo& effect : effectTable())
        benchmark::RegisterBenchmark((std::string("effect/") + effect.cliName).c_str(), &benchmarkEffect,
                                     effect.id)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("resize/24MP_to_1280x853", &benchmarkResize, 1280, 853)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("resize/24MP_to_24MP", &benchmarkResize, kWidth, kHeight)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("resize_fallback/24MP_to_1280x853", &benchmarkFallbackResize, 1280, 853)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
} // namespace vistrel
