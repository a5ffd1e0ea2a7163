// The JPEG encoder's choices on a 12-megapixel photo-like picture at qualities 74 and 85: each
// encode's file size and time as ratios to the plain baseline encode (standard tables, 4:2:0)
// of the same quality, in the counters "size_ratio" and "time_ratio" (BM_Encode/0 runs first for
// each quality, which registration order does). Optimized tables and progressive scans make the
// file smaller at the cost of time; 4:2:2 and 4:4:4 make it larger.
#include "core/jpeg_codec.h"
#include "support/picture_makers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

using namespace vistrel;

const Picture& photo() {
    static const Picture picture = test::makePhotoLikePicture(4240, 2832, 7);
    return picture;
}

struct Choice {
    const char* name;
    JpegEncoding encoding;
};
const Choice kChoices[] = {
    {"baseline", false},
    {"baseline_optimized", JpegEncoding{false, true, ChromaSubsampling::S420}},
    {"progressive", true},
    {"baseline_422", JpegEncoding{false, false, ChromaSubsampling::S422}},
    {"baseline_444", JpegEncoding{false, false, ChromaSubsampling::S444}},
    {"progressive_444", JpegEncoding{true, false, ChromaSubsampling::S444}},
};

// The plain baseline encode's size and time per quality, from the first run of each quality.
std::map<int, std::pair<double, double>> plain;

void BM_Encode(benchmark::State& state) {
    const Choice& choice = kChoices[state.range(0)];
    const int quality = int(state.range(1));
    state.SetLabel(choice.name);
    Bytes out;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        encodeJpeg(photo(), {quality, choice.encoding}, out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out.data());
    }
    seconds /= double(state.iterations());
    const double bytes = double(out.size());
    if (state.range(0) == 0)
        plain[quality] = {bytes, seconds};
    const auto& [plainBytes, plainSeconds] = plain[quality];
    state.counters["bytes"] = bytes;
    if (plainBytes > 0) {
        state.counters["size_ratio"] = bytes / plainBytes;
        state.counters["time_ratio"] = seconds / plainSeconds;
    }
}

void choices(benchmark::internal::Benchmark* b) {
    for (const int quality : {74, 85})
        for (int i = 0; i < int(std::size(kChoices)); ++i)
            b->Args({i, quality});
}

BENCHMARK(BM_Encode)->Apply(choices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
