#include "imaging/sharp_resize.h"

#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/processors.h"
#include "imaging/resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <numbers>
#include <thread>
#include <vector>

namespace vistrel {

namespace {

constexpr double kLobes = 3.0;

// The taps of one target position along one axis: the first source index and its weights.
struct Taps {
    int first = 0;
    int count = 0;
    std::size_t offset = 0; // into Filter::weights
};

// Normalized weights (summing to 1) for every target position of one axis.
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
        w.clear();
        double sum = 0;
        for (int s = first; s < last; ++s) {
            const double weight = lanczos3((double(s) + 0.5 - centre) / stretch);
            w.push_back(weight);
            sum += weight;
        }
        Taps& taps = filter.taps[std::size_t(t)];
        taps.first = first;
        taps.count = int(w.size());
        taps.offset = filter.weights.size();
        for (const double weight : w)
            filter.weights.push_back(float(weight / sum));
    }
    return filter;
}

int clampIndex(int i, int size) { return std::clamp(i, 0, size - 1); }

std::uint8_t toByte(float value) { return std::uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

void checkCancel(const std::atomic<bool>* cancel) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw Cancelled();
}

// Runs body(begin, end) over [0, count) split into contiguous parts on up to `threads`
// threads; the first exception is rethrown once all have ended.
template <typename Body> void spread(int count, int threads, Body body) {
    threads = std::clamp(threads, 1, std::max(1, count / 16));
    if (threads == 1) {
        body(0, count);
        return;
    }
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, i] {
            try {
                body(int(std::int64_t(count) * i / threads), int(std::int64_t(count) * (i + 1) / threads));
            } catch (...) {
                errors[std::size_t(i)] = std::current_exception();
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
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
    if (threads <= 0)
        threads = usableProcessors();
    const int sw = source.width(), sh = source.height();
    const Filter across = makeFilter(sw, width);
    const Filter down = makeFilter(sh, height);

    // Across first, into floats (no rounding between the passes), every source row.
    std::vector<float> middle(std::size_t(width) * 3 * std::size_t(sh));
    spread(sh, threads, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            if ((y & 63) == 0)
                checkCancel(cancel);
            const std::uint8_t* in = source.row(y);
            float* out = middle.data() + std::size_t(y) * std::size_t(width) * 3;
            for (int x = 0; x < width; ++x) {
                const Taps& taps = across.taps[std::size_t(x)];
                const float* w = across.weights.data() + taps.offset;
                float b = 0, g = 0, r = 0;
                for (int k = 0; k < taps.count; ++k) {
                    const std::uint8_t* p = in + 3 * clampIndex(taps.first + k, sw);
                    b += w[k] * float(p[0]);
                    g += w[k] * float(p[1]);
                    r += w[k] * float(p[2]);
                }
                out[3 * x] = b;
                out[3 * x + 1] = g;
                out[3 * x + 2] = r;
            }
        }
    });

    Picture target(width, height);
    const std::size_t rowFloats = std::size_t(width) * 3;
    spread(height, threads, [&](int begin, int end) {
        std::vector<float> sum(rowFloats);
        for (int y = begin; y < end; ++y) {
            if ((y & 63) == 0)
                checkCancel(cancel);
            const Taps& taps = down.taps[std::size_t(y)];
            const float* w = down.weights.data() + taps.offset;
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (int k = 0; k < taps.count; ++k) {
                const float* in = middle.data() + std::size_t(clampIndex(taps.first + k, sh)) * rowFloats;
                const float weight = w[k];
                for (std::size_t i = 0; i < rowFloats; ++i)
                    sum[i] += weight * in[i];
            }
            std::uint8_t* out = target.row(y);
            for (std::size_t i = 0; i < rowFloats; ++i)
                out[i] = toByte(sum[i]);
        }
    });
    return target;
}

} // namespace vistrel
