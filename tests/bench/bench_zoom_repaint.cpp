// Repainting an 800 x 600 viewport of a 24-megapixel picture's view at several zoom factors,
// through the widget's own paint path (QWidget::render of the visible rectangle), offscreen.
// A frame must take under 16 ms; "ratio_to_16ms" is the mean frame time over 16 ms.
//
// The half-size levels used below 100% are built on the first frame after a new picture;
// the "first_frame" runs time that frame, the others the frames after it.
#include "editor/editor_types.h"
#include "support/picture_makers.h"
#include "ui/main/picture_view.h"

#include <QApplication>
#include <QImage>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace vistrel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
const QSize kViewport(800, 600);
constexpr double kFrameBudgetMs = 16.0;
constexpr double kFit = 0.0; // stands for the factor that fits the viewport

const SharedPicture& photo() {
    static const SharedPicture picture = share(test::makePhotoLikePicture(kWidth, kHeight, 11));
    return picture;
}

double factorFor(double zoom) {
    return zoom == kFit ? std::min({1.0, double(kViewport.width()) / kWidth, double(kViewport.height()) / kHeight})
                        : zoom;
}

// The viewport's rectangle in the middle of the zoomed picture (all of it when smaller).
QRect visibleRect(const PictureView& view) {
    const QSize size = kViewport.boundedTo(view.size());
    return QRect(QPoint((view.width() - size.width()) / 2, (view.height() - size.height()) / 2), size);
}

double renderMs(PictureView& view, QImage& frame, const QRect& visible) {
    const auto start = Clock::now();
    view.render(&frame, QPoint(), QRegion(visible), QWidget::DrawChildren);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(benchmark::State& state, double totalMs, double factor) {
    const double mean = totalMs / double(state.iterations());
    state.counters["zoom_percent"] = factor * 100;
    state.counters["ms_per_frame"] = mean;
    state.counters["ratio_to_16ms"] = mean / kFrameBudgetMs;
}

// Frames after the first: what scrolling and repainting costs.
void BM_ZoomRepaint(benchmark::State& state) {
    const double factor = factorFor(state.range(0) / 100.0);
    PictureView view;
    view.setPicture(photo());
    view.setZoom(factor);
    const QRect visible = visibleRect(view);
    QImage frame(visible.size(), QImage::Format_RGB32);
    renderMs(view, frame, visible); // builds the levels this factor needs
    double total = 0;
    for (auto _ : state) {
        const double ms = renderMs(view, frame, visible);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    benchmark::DoNotOptimize(frame.constBits());
    report(state, total, factor);
}

// The first frame after a new picture, building the half-size levels it needs.
void BM_ZoomFirstFrame(benchmark::State& state) {
    const double factor = factorFor(state.range(0) / 100.0);
    PictureView view;
    view.setZoom(factor);
    double total = 0;
    for (auto _ : state) {
        view.setPicture(photo()); // drops the levels
        const QRect visible = visibleRect(view);
        QImage frame(visible.size(), QImage::Format_RGB32);
        const double ms = renderMs(view, frame, visible);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        benchmark::DoNotOptimize(frame.constBits());
    }
    report(state, total, factor);
}

// Percent; 0 is fit (about 13% here).
BENCHMARK(BM_ZoomRepaint)->ArgName("percent")->Arg(400)->Arg(100)->Arg(25)->Arg(int(kFit))->Arg(800)->Arg(150)
    ->Arg(67)->Arg(33)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ZoomFirstFrame)->ArgName("percent")->Arg(67)->Arg(25)->Arg(int(kFit))->Unit(benchmark::kMillisecond)
    ->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
