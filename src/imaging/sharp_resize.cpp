#include "imaging/sharp_resize.h"

#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/parallel_for.h"
#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace vistrel {

namespace {

constexpr double kLobes = 3.0;

// The taps of one target position along one axis: the first source index and its weights,
// every index inside the source (taps beyond the border are folded onto the border pixel).
struct Taps {
    int first = 0;
    int count = 0;
    std::size_t offset = 0; // into Filter::weights
};

// Normalized weights (summing to 1) for every target position of one axis, computed once.
struct Filter {
    std::vector<Taps> taps;
    std::vector<float> weights;
};

Filter makeFilter(int sourceSize, int targetSize) {
    const double scale = double(sourceSize) / double(targetSize);
    const double stretch = std::max(1.0, scale); // a reduction widens the kernel
    const double support = kLobes * stretch;
    Filter filter;
    filter.taps.resize(std::size_t(targetSize));
    std::vector<double> w;
    for (int t = 0; t < targetSize; ++t) {
        const double centre = (double(t) + 0.5) * scale;
        const int first = int(std::floor(centre - support + 0.5));
        const int last = int(std::ceil(centre + support - 0.5));
        const int from = std::clamp(first, 0, sourceSize - 1);
        const int to = std::clamp(last - 1, 0, sourceSize - 1);
        w.assign(std::size_t(to - from + 1), 0.0);
        double sum = 0;
        for (int s = first; s < last; ++s) {
            const double weight = lanczos3((double(s) + 0.5 - centre) / stretch);
            w[std::size_t(std::clamp(s, 0, sourceSize - 1) - from)] += weight;
            sum += weight;
        }
        Taps& taps = filter.taps[std::size_t(t)];
        taps.first = from;
        taps.count = int(w.size());
        taps.offset = filter.weights.size();
        for (const double weight : w)
            filter.weights.push_back(float(weight / sum));
    }
    return filter;
}

// One pixel's blue, green, red (and an unused lane) as one vector: a tap of the horizontal pass
// is one multiply-add of four lanes.
using Pixel4 = float __attribute__((vector_size(16)));
// Four values of a row in the vertical pass (the width every x86-64 and ARM64 processor has).
using Float4 = float __attribute__((vector_size(16)));

Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// Rounds to the nearest integer within 0..255 (a value in the range plus one half, truncated).
std::uint8_t toByte(float value) { return std::uint8_t(int(std::clamp(value, 0.0f, 255.0f) + 0.5f)); }

// The horizontal pass of one source row into `out` (3 floats a target pixel); `pixels` is
// scratch room for the row as vectors.
void resampleRow(const std::uint8_t* in, int sourceWidth, const Filter& across, float* out,
                 std::vector<Pixel4>& pixels) {
    pixels.resize(std::size_t(sourceWidth));
    for (int x = 0; x < sourceWidth; ++x)
        pixels[std::size_t(x)] = Pixel4{float(in[3 * x]), float(in[3 * x + 1]), float(in[3 * x + 2]), 0.0f};
    const int width = int(across.taps.size());
    for (int x = 0; x < width; ++x) {
        const Taps& taps = across.taps[std::size_t(x)];
        const float* w = across.weights.data() + taps.offset;
        const Pixel4* p = pixels.data() + taps.first;
        Pixel4 sum = {0, 0, 0, 0};
        for (int k = 0; k < taps.count; ++k)
            sum += w[k] * p[k];
        out[3 * x] = sum[0];
        out[3 * x + 1] = sum[1];
        out[3 * x + 2] = sum[2];
    }
}

// The vertical pass of one target row: the weighted sum of the intermediate rows its taps name.
void resampleColumn(const std::vector<float>& middle, std::size_t rowFloats, const Taps& taps, const float* w,
                    std::vector<float>& sum, std::uint8_t* out) {
    const std::size_t vectors = rowFloats / 4 * 4;
    const float* first = middle.data() + std::size_t(taps.first) * rowFloats;
    for (std::size_t i = 0; i < vectors; i += 4) {
        Float4 acc = w[0] * load4(first + i);
        for (int k = 1; k < taps.count; ++k)
            acc += w[k] * load4(first + std::size_t(k) * rowFloats + i);
        store4(sum.data() + i, acc);
    }
    for (std::size_t i = vectors; i < rowFloats; ++i) {
        float acc = 0;
        for (int k = 0; k < taps.count; ++k)
            acc += w[k] * first[std::size_t(k) * rowFloats + i];
        sum[i] = acc;
    }
    for (std::size_t i = 0; i < rowFloats; ++i)
        out[i] = toByte(sum[i]);
}

} // namespace

const char* resampleName(Resample resample) { return resample == Resample::Sharp ? "sharp" : "bilinear"; }

std::optional<Resample> parseResample(std::string_view text) {
    for (const Resample r : {Resample::Bilinear, Resample::Sharp})
        if (text == resampleName(r))
            return r;
    return std::nullopt;
}

void resizeWith(Picture& picture, int width, int height, Resample resample, int threads,
                const std::atomic<bool>* cancel) {
    if (resample == Resample::Sharp) {
        try {
            picture = resampleSharp(picture, width, height, threads, cancel);
            return;
        } catch (const std::bad_alloc&) {
            // The filter's intermediate rows did not fit: the bilinear resample needs none.
        }
    }
    resizeTo(picture, width, height);
}

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

Picture resampleSharp(const Picture& source, int width, int height, int threads, const std::atomic<bool>* cancel) {
    if (width < 1 || height < 1)
        throw Error("Target size must be at least 1 x 1");
    if (source.empty())
        throw Error("Cannot resize an empty picture");
    const int sw = source.width(), sh = source.height();
    const Filter across = makeFilter(sw, width);
    const Filter down = makeFilter(sh, height);

    // Across first, into floats (no rounding between the passes), every source row, in strips
    // of rows on the processors.
    const std::size_t rowFloats = std::size_t(width) * 3;
    std::vector<float> middle(rowFloats * std::size_t(sh));
    parallelFor(
        sh, threads,
        [&](int begin, int end) {
            std::vector<Pixel4> pixels;
            for (int y = begin; y < end; ++y)
                resampleRow(source.row(y), sw, across, middle.data() + std::size_t(y) * rowFloats, pixels);
        },
        16, cancel);

    Picture target(width, height);
    parallelFor(
        height, threads,
        [&](int begin, int end) {
            std::vector<float> sum(rowFloats);
            for (int y = begin; y < end; ++y) {
                const Taps& taps = down.taps[std::size_t(y)];
                resampleColumn(middle, rowFloats, taps, down.weights.data() + taps.offset, sum, target.row(y));
            }
        },
        8, cancel);
    return target;
}

} // namespace vistrel
