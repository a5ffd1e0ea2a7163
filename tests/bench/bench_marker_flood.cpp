// Loading JPEG files flooded with small segments (130,000 empty comments, 55,000 profile
// chunks) and a photo with ordinary metadata: the program's load (metadata walk, decode,
// orientation) beside libjpeg-turbo's plain decode of the same file, which skips every segment.
// The ratio of the two is the figure to read; the floods once took the load seconds to minutes.
#include "core/jpeg_codec.h"
#include "core/photo_load.h"

#include "decode_bombs.h"
#include "picture_makers.h"
#include "reference_jpeg.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vistrel;

const Bytes& fileFor(int which) {
    static const Bytes base = [] {
        PhotoMetadata metadata;
        metadata.exif = Bytes(2000, 1);
        metadata.icc = Bytes(3000, 2);
        metadata.comments = {Bytes{'h', 'i'}};
        return encodeJpeg(test::makePhotoLikePicture(1024, 768), {85, true, &metadata});
    }();
    static const Bytes comments = test::withJpegSegmentFlood(base, 0xFE, {}, 130000);
    static const Bytes chunks = test::withJpegSegmentFlood(base, 0xE2, test::iccChunkPayload(1, 1, Bytes(16, 7)), 55000);
    return which == 0 ? base : which == 1 ? comments : chunks;
}

void setLabel(benchmark::State& state) {
    static const char* const names[] = {"ordinary metadata", "130,000 comments", "55,000 profile chunks"};
    state.SetLabel(names[state.range(0)]);
}

void BM_ProgramLoad(benchmark::State& state) {
    const Bytes& file = fileFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPhoto(file).picture.data());
    setLabel(state);
}

void BM_LibjpegDecode(benchmark::State& state) {
    const Bytes& file = fileFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(test::referenceDecode(file).data());
    setLabel(state);
}

BENCHMARK(BM_ProgramLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
