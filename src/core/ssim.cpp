#include "ssim.h"

#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/probe_texts.h"
#include "core/parallel_for.h"
#include "core/processors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Identical pictures must give exactly 1: the formula below relies on both sides of each ratio
// being rounded the same way, which a fused multiply-add on one side only would break.
#pragma STDC FP_CONTRACT OFF

namespace vistrel {

namespace {

// The picture is cut into strips of output rows (window positions), handed to the threads one
// at a time, and each strip into bands of output columns, so that one band's ring of luma rows
// and its row buffers stay in the processor's second-level cache. Both sizes are fixed, so the
// sums are added in the same order whatever the number of threads: the result does not depend
// on it.
constexpr int kStripRows = 64;
constexpr int kBandColumns = 1024;
// Rows between two looks at the cancel flag.
constexpr int kCancelRows = 16;
// Below this many window positions one thread does it all: starting threads would cost more.
constexpr std::int64_t kSingleThreadPositions = 1 << 16;

constexpr float kC1 = float((0.01 * 255) * (0.01 * 255));
constexpr float kC2 = float((0.03 * 255) * (0.03 * 255));
// Luma is held less this offset, so that the sums of squares stay small and keep their
// precision in float. Variances and the covariance do not change; the means get it back.
constexpr float kLumaOffset = 128.0f;

// The per-row loops are built for AVX-512, AVX2 and the baseline instruction set, and the
// loader picks the widest the processor runs: two to four times the lanes per instruction.
// Both builds do the same operations in the same order on each lane (no fused multiply-add),
// so the figure does not depend on the processor.
// ThreadSanitizer's runtime is not ready when the loader resolves the clones (before any
// constructor runs), so every instrumented program would crash at start: its build keeps the
// baseline loop.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VISTREL_NO_CLONES 1
#endif
#endif
#if defined(__x86_64__) && defined(__clang__) && __clang_major__ >= 14 && !defined(VISTREL_NO_CLONES)
#define VISTREL_ROW_LOOP __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VISTREL_ROW_LOOP
#endif

// The taps along one side: the Gaussian's `size` taps nearest its centre, summing to 1. For an
// even size the extra tap is taken before the centre.
struct Taps {
    int size = 0;
    float weight[kSsimWindow] = {};
};

Taps tapsFor(int side) {
    Taps taps;
    taps.size = std::min(side, kSsimWindow);
    const int first = (kSsimWindow - taps.size) / 2;
    const int centre = kSsimWindow / 2;
    double w[kSsimWindow];
    double total = 0;
    for (int i = 0; i < taps.size; ++i) {
        const double d = double(first + i - centre);
        w[i] = std::exp(-d * d / (2 * kSsimSigma * kSsimSigma));
        total += w[i];
    }
    for (int i = 0; i < taps.size; ++i)
        taps.weight[i] = float(w[i] / total);
    return taps;
}

// Luma less the offset of `count` pixels from `bgr`.
VISTREL_ROW_LOOP void lumaRow(const std::uint8_t* __restrict bgr, int count, float* __restrict out) {
    for (int i = 0; i < count; ++i) {
        const float b = float(bgr[3 * i]);
        const float g = float(bgr[3 * i + 1]);
        const float r = float(bgr[3 * i + 2]);
        out[i] = 0.299f * r + 0.587f * g + 0.114f * b - kLumaOffset;
    }
}

// The five vertical window sums of each column. xs and ys point at the window's rows of the two
// pictures' luma, top to bottom.
struct Sums {
    float* mx;
    float* my;
    float* xx;
    float* yy;
    float* xy;
};

// The full window: its taps are symmetric, so the rows are added in pairs around the centre row
// and each pair is weighted once.
VISTREL_ROW_LOOP void verticalFull(const float* const* rowsX, const float* const* rowsY, const float* taps, int width,
                  float* __restrict mx, float* __restrict my, float* __restrict xx, float* __restrict yy,
                  float* __restrict xy) {
    constexpr int n = kSsimWindow, half = kSsimWindow / 2;
    const float* px[n];
    const float* py[n];
    float g[n];
    for (int k = 0; k < n; ++k) {
        px[k] = rowsX[k];
        py[k] = rowsY[k];
        g[k] = taps[k];
    }
    for (int i = 0; i < width; ++i) {
        const float a = px[half][i], c = py[half][i];
        float sx = g[half] * a, sy = g[half] * c;
        float sxx = g[half] * (a * a), syy = g[half] * (c * c), sxy = g[half] * (a * c);
        for (int k = 0; k < half; ++k) {
            const float a0 = px[k][i], a1 = px[n - 1 - k][i];
            const float c0 = py[k][i], c1 = py[n - 1 - k][i];
            sx += g[k] * (a0 + a1);
            sy += g[k] * (c0 + c1);
            sxx += g[k] * (a0 * a0 + a1 * a1);
            syy += g[k] * (c0 * c0 + c1 * c1);
            sxy += g[k] * (a0 * c0 + a1 * c1);
        }
        mx[i] = sx;
        my[i] = sy;
        xx[i] = sxx;
        yy[i] = syy;
        xy[i] = sxy;
    }
}

// Any shorter window (pictures less than 11 rows high); speed matters little there.
void verticalShort(const float* const* rowsX, const float* const* rowsY, const Taps& taps, int width,
                   const Sums& out) {
    for (int i = 0; i < width; ++i) {
        float sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int k = 0; k < taps.size; ++k) {
            const float a = rowsX[k][i], c = rowsY[k][i], g = taps.weight[k];
            sx += g * a;
            sy += g * c;
            sxx += g * (a * a);
            syy += g * (c * c);
            sxy += g * (a * c);
        }
        out.mx[i] = sx;
        out.my[i] = sy;
        out.xx[i] = sxx;
        out.yy[i] = syy;
        out.xy[i] = sxy;
    }
}

// out[i] = the window's weighted sum of in[i .. i + size - 1], for `count` positions, for
// windows shorter than 11 (pictures less than 11 pixels wide).
void horizontalShort(const float* __restrict in, const Taps& taps, int count, float* __restrict out) {
    for (int i = 0; i < count; ++i) {
        float s = 0;
        for (int k = 0; k < taps.size; ++k)
            s += taps.weight[k] * in[i + k];
        out[i] = s;
    }
}

// The SSIM of each window position of a row from its five window sums, into `out`.
VISTREL_ROW_LOOP void ssimRow(const float* __restrict mx, const float* __restrict my, const float* __restrict xx,
             const float* __restrict yy, const float* __restrict xy, int count, float* __restrict out) {
    for (int i = 0; i < count; ++i) {
        // The means are of luma less the offset: their products give the (co)variances directly.
        const float vx = xx[i] - mx[i] * mx[i];
        const float vy = yy[i] - my[i] * my[i];
        const float cxy = xy[i] - mx[i] * my[i];
        const float ux = mx[i] + kLumaOffset;
        const float uy = my[i] + kLumaOffset;
        const float numerator = (2.0f * ux * uy + kC1) * (2.0f * cxy + kC2);
        const float denominator = (ux * ux + uy * uy + kC1) * (vx + vy + kC2);
        out[i] = numerator / denominator;
    }
}

// The full window across and the SSIM of each position in one pass over the five vertical sums,
// without storing the five window sums in between. The taps are symmetric, so the values are
// added in pairs around the centre and each pair weighted once; written out tap by tap, the
// compiler vectorises this across i. The SSIM is ssimRow's formula.
VISTREL_ROW_LOOP void acrossAndSsimFull(const float* __restrict mx, const float* __restrict my,
                                        const float* __restrict xx, const float* __restrict yy,
                                        const float* __restrict xy, const float* taps, int count,
                                        float* __restrict out) {
    constexpr int half = kSsimWindow / 2;
    float g[kSsimWindow];
    for (int k = 0; k < kSsimWindow; ++k)
        g[k] = taps[k];
    const auto across = [&g](const float* p) {
        return g[half] * p[5] + g[0] * (p[0] + p[10]) + g[1] * (p[1] + p[9]) + g[2] * (p[2] + p[8]) +
               g[3] * (p[3] + p[7]) + g[4] * (p[4] + p[6]);
    };
    for (int i = 0; i < count; ++i) {
        const float sx = across(mx + i), sy = across(my + i);
        const float sxx = across(xx + i), syy = across(yy + i), sxy = across(xy + i);
        const float vx = sxx - sx * sx;
        const float vy = syy - sy * sy;
        const float cxy = sxy - sx * sy;
        const float ux = sx + kLumaOffset;
        const float uy = sy + kLumaOffset;
        const float numerator = (2.0f * ux * uy + kC1) * (2.0f * cxy + kC2);
        const float denominator = (ux * ux + uy * uy + kC1) * (vx + vy + kC2);
        out[i] = numerator / denominator;
    }
}

// The sum of a row's SSIM values in double, in four independent runs so the adds overlap.
double rowSum(const float* values, int count) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        s0 += double(values[i]);
        s1 += double(values[i + 1]);
        s2 += double(values[i + 2]);
        s3 += double(values[i + 3]);
    }
    for (; i < count; ++i)
        s0 += double(values[i]);
    return (s0 + s1) + (s2 + s3);
}

// Everything one thread needs; the buffers are sized for the widest band and reused.
class StripWorker {
public:
    StripWorker(const Picture& a, const Picture& b, const Taps& across, const Taps& down)
        : a_(a), b_(b), across_(across), down_(down) {
        const int bandIn = std::min(kBandColumns, outWidth()) + across_.size - 1;
        ring_.resize(std::size_t(2 * down_.size) * std::size_t(bandIn));
        vertical_.resize(5 * std::size_t(bandIn));
        horizontal_.resize(6 * std::size_t(bandIn));
        bandIn_ = bandIn;
    }

    int outWidth() const { return a_.width() - across_.size + 1; }
    int outHeight() const { return a_.height() - down_.size + 1; }

    // The sum of SSIM over output rows [y0, y1), every column. Stops with Cancelled when
    // `cancel` or `stop` (another thread failed) becomes true.
    double strip(int y0, int y1, const std::atomic<bool>* cancel, const std::atomic<bool>& stop) {
        double sum = 0;
        for (int x0 = 0; x0 < outWidth(); x0 += kBandColumns)
            sum += band(x0, std::min(x0 + kBandColumns, outWidth()), y0, y1, cancel, stop);
        return sum;
    }

private:
    float* ringRow(int picture, int slot) {
        return ring_.data() + (std::size_t(picture * down_.size + slot)) * std::size_t(bandIn_);
    }

    double band(int x0, int x1, int y0, int y1, const std::atomic<bool>* cancel,
                const std::atomic<bool>& stop) {
        const int outCount = x1 - x0;
        const int inCount = outCount + across_.size - 1;
        const int window = down_.size;
        float* v = vertical_.data();
        const Sums sums{v, v + bandIn_, v + 2 * bandIn_, v + 3 * bandIn_, v + 4 * bandIn_};
        float* h = horizontal_.data();
        const Sums across{h, h + bandIn_, h + 2 * bandIn_, h + 3 * bandIn_, h + 4 * bandIn_};
        float* values = h + 5 * bandIn_;
        const float* rowsX[kSsimWindow];
        const float* rowsY[kSsimWindow];
        double sum = 0;
        for (int y = y0; y < y1 + window - 1; ++y) {
            if ((y - y0) % kCancelRows == 0 &&
                (stop.load(std::memory_order_relaxed) || (cancel && cancel->load(std::memory_order_relaxed))))
                throw Cancelled();
            const int slot = (y - y0) % window;
            lumaRow(a_.at(x0, y), inCount, ringRow(0, slot));
            lumaRow(b_.at(x0, y), inCount, ringRow(1, slot));
            const int top = y - window + 1; // the output row this input row completes
            if (top < y0)
                continue;
            for (int k = 0; k < window; ++k) {
                const int s = (top - y0 + k) % window;
                rowsX[k] = ringRow(0, s);
                rowsY[k] = ringRow(1, s);
            }
            if (window == kSsimWindow)
                verticalFull(rowsX, rowsY, down_.weight, inCount, sums.mx, sums.my, sums.xx, sums.yy,
                             sums.xy);
            else
                verticalShort(rowsX, rowsY, down_, inCount, sums);
            if (across_.size == kSsimWindow) {
                acrossAndSsimFull(sums.mx, sums.my, sums.xx, sums.yy, sums.xy, across_.weight, outCount, values);
            } else {
                const float* in[5] = {sums.mx, sums.my, sums.xx, sums.yy, sums.xy};
                float* out[5] = {across.mx, across.my, across.xx, across.yy, across.xy};
                for (int q = 0; q < 5; ++q)
                    horizontalShort(in[q], across_, outCount, out[q]);
                ssimRow(across.mx, across.my, across.xx, across.yy, across.xy, outCount, values);
            }
            sum += rowSum(values, outCount);
        }
        return sum;
    }

    const Picture& a_;
    const Picture& b_;
    const Taps& across_;
    const Taps& down_;
    int bandIn_ = 0;
    std::vector<float> ring_;       // two pictures x window rows x band
    std::vector<float> vertical_;   // the five vertical sums
    std::vector<float> horizontal_; // the five window sums, then the row's SSIM values
};

} // namespace

namespace {
// Waits until the first `rows` rows of a picture being decoded are there, asleep until the
// decoder raises `ready` (it wakes the waiters after every batch, and once more when the decode
// is abandoned). A cancel or stop is seen at the next wake-up: a batch of rows takes the decoder
// well under a millisecond.
void waitForRows(const RowsReady& progress, int rows, const std::atomic<bool>* cancel,
                 const std::atomic<bool>& stop) {
    for (;;) {
        const int ready = progress.ready.load(std::memory_order_acquire);
        if (progress.abandoned.load() || stop.load() ||
            (cancel && cancel->load(std::memory_order_relaxed)))
            throw Cancelled();
        if (ready >= rows)
            return;
        progress.ready.wait(ready, std::memory_order_acquire);
    }
}
} // namespace

struct SsimFollower::State {
    const Picture& a;
    const Picture& b;
    Taps across, down;
    int outWidth = 0, outHeight = 0, strips = 0;
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int> next{0}; // the first strip nobody took
    std::atomic<int> done{0}; // strips measured (release: their sums are stored)
    std::atomic<bool> stop{false};
    // Raised (and waited on by finish) after every strip measured and every failure.
    std::atomic<int> events{0};
    // The rows the helpers follow, so that stop() can wake those waiting for them.
    std::atomic<const RowsReady*> followed{nullptr};
    std::mutex failureLock;
    std::exception_ptr failure;
    std::vector<double> stripSums;
    std::vector<std::uint8_t> measured; // each written by the thread that measured the strip
    std::optional<StripWorker> worker; // the owner's

    State(const Picture& a, const Picture& b) : a(a), b(b) {}

    // The rows of b that strip s needs.
    int rowsFor(int s) const { return std::min((s + 1) * kStripRows, outHeight) + down.size - 1; }

    void measure(StripWorker& by, int s) {
        const int y0 = s * kStripRows;
        stripSums[std::size_t(s)] = by.strip(y0, std::min(y0 + kStripRows, outHeight), cancel, stop);
        measured[std::size_t(s)] = 1;
        done.fetch_add(1, std::memory_order_release);
        raise();
    }

    void raise() {
        events.fetch_add(1, std::memory_order_release);
        events.notify_all();
    }
};

SsimFollower::SsimFollower(const Picture& a, const Picture& b, const std::atomic<bool>* cancel)
    : state_(nullptr) {
    if (a.empty() || b.empty() || a.width() != b.width() || a.height() != b.height())
        throw Error(probe_texts::kCannotCompareBitmaps);
    auto state = std::make_unique<State>(a, b);
    state->across = tapsFor(a.width());
    state->down = tapsFor(a.height());
    state->outWidth = a.width() - state->across.size + 1;
    state->outHeight = a.height() - state->down.size + 1;
    state->strips = (state->outHeight + kStripRows - 1) / kStripRows;
    state->cancel = cancel;
    state->stripSums.assign(std::size_t(state->strips), 0.0);
    state->measured.assign(std::size_t(state->strips), 0);
    state->worker.emplace(a, b, state->across, state->down);
    state_ = state.release();
}

SsimFollower::~SsimFollower() {
    delete state_;
}

int SsimFollower::usefulHelpers(int available) const {
    const State& s = *state_;
    if (std::int64_t(s.outWidth) * s.outHeight < kSingleThreadPositions)
        return 0;
    return std::clamp(available, 0, s.strips - 1);
}

void SsimFollower::advance(int rowsOfB) {
    State& s = *state_;
    int strip = s.next.load();
    while (strip < s.strips && s.rowsFor(strip) <= rowsOfB) {
        if (!s.next.compare_exchange_weak(strip, strip + 1))
            continue; // a helper took it: `strip` now holds the next one
        try {
            s.measure(*s.worker, strip);
        } catch (...) {
            s.stop.store(true);
            throw;
        }
        strip = s.next.load();
    }
}

void SsimFollower::help(const RowsReady& rows) noexcept {
    State& s = *state_;
    s.followed.store(&rows);
    try {
        std::optional<StripWorker> worker;
        for (int strip = s.next.fetch_add(1); strip < s.strips; strip = s.next.fetch_add(1)) {
            waitForRows(rows, s.rowsFor(strip), s.cancel, s.stop);
            if (!worker)
                worker.emplace(s.a, s.b, s.across, s.down);
            s.measure(*worker, strip);
        }
    } catch (...) {
        {
            const std::lock_guard<std::mutex> lock(s.failureLock);
            if (!s.failure)
                s.failure = std::current_exception();
        }
        s.stop.store(true);
        s.raise();
    }
}

double SsimFollower::finish() {
    State& s = *state_;
    advance(std::numeric_limits<int>::max());
    // The helpers' last strips (each a few milliseconds of work at most), asleep until a helper
    // reports a strip or a failure.
    for (;;) {
        const int seen = s.events.load(std::memory_order_acquire);
        if (s.done.load(std::memory_order_acquire) >= s.strips)
            break;
        if (s.stop.load()) {
            const std::lock_guard<std::mutex> lock(s.failureLock);
            if (s.failure)
                std::rethrow_exception(s.failure);
            throw Cancelled();
        }
        s.events.wait(seen, std::memory_order_acquire);
    }
    // Added in strip order, as structuralSimilarity adds them.
    double total = 0;
    for (const double sum : s.stripSums)
        total += sum;
    return total / (double(s.outWidth) * double(s.outHeight));
}

bool SsimFollower::complete() const { return state_->done.load(std::memory_order_acquire) == state_->strips; }

void SsimFollower::stop() {
    State& s = *state_;
    s.stop.store(true);
    // Helpers asleep until more rows come see the stop once woken: the count is raised by one,
    // which they read only after looking at the stop (the decoder stores its own count anew).
    if (const RowsReady* rows = s.followed.load()) {
        auto& ready = const_cast<std::atomic<int>&>(rows->ready);
        ready.fetch_add(1, std::memory_order_release);
        ready.notify_all();
    }
    s.raise();
}

SsimProgress SsimFollower::leaveOff() const {
    const State& s = *state_;
    return SsimProgress{s.a.width(), s.a.height(), s.stripSums, s.measured};
}

double structuralSimilarity(const Picture& a, const Picture& b, int threads,
                            const std::atomic<bool>* cancel, const SsimProgress* from) {
    if (a.empty() || b.empty() || a.width() != b.width() || a.height() != b.height())
        throw Error(probe_texts::kCannotCompareBitmaps);
    const Taps across = tapsFor(a.width());
    const Taps down = tapsFor(a.height());
    const int outWidth = a.width() - across.size + 1;
    const int outHeight = a.height() - down.size + 1;
    const int strips = (outHeight + kStripRows - 1) / kStripRows;

    // The strips still to measure: all of them, or those a measure left off without.
    std::vector<double> stripSums(std::size_t(strips), 0.0);
    std::vector<int> todo;
    const bool resumes = from && from->width == a.width() && from->height == a.height() &&
                         from->stripSums.size() == std::size_t(strips) && from->measured.size() == std::size_t(strips);
    for (int s = 0; s < strips; ++s) {
        if (resumes && from->measured[std::size_t(s)])
            stripSums[std::size_t(s)] = from->stripSums[std::size_t(s)];
        else
            todo.push_back(s);
    }
    const int todoCount = int(todo.size());

    if (threads <= 0)
        threads = usableProcessors();
    const std::int64_t todoPositions =
        std::int64_t(outWidth) * std::min<std::int64_t>(std::int64_t(todoCount) * kStripRows, outHeight);
    if (todoPositions < kSingleThreadPositions)
        threads = 1;
    threads = std::max(1, std::min(threads, todoCount));

    // Each thread keeps one strip worker (its row buffers) for all the strips it takes.
    const std::atomic<bool> stop{false};
    std::vector<std::optional<StripWorker>> workers(std::size_t(parallelThreads(todoCount, threads)));
    parallelForThreads(todoCount, threads, [&](int first, int last, int thread) {
        std::optional<StripWorker>& worker = workers[std::size_t(thread)];
        if (!worker)
            worker.emplace(a, b, across, down);
        for (int t = first; t < last; ++t) {
            const int s = todo[std::size_t(t)];
            const int y0 = s * kStripRows;
            stripSums[std::size_t(s)] = worker->strip(y0, std::min(y0 + kStripRows, outHeight), cancel, stop);
        }
    });

    double total = 0;
    for (const double s : stripSums)
        total += s;
    return total / (double(outWidth) * double(outHeight));
}

} // namespace vistrel
