// A step of the quality slider on a 24-megapixel JPEG in the editor, until the output pane
// shows the new output. At 100 % zoom the pane shows its region first (encoded and decoded on
// its own): "visible_ms" is the median time from the slider's change to that region drawn,
// "full_ms" to the whole probe landed. The peer, measured in the same run, is the same step
// with the live region off, where the pane changes only when the whole probe lands (how every
// change was shown before): "ratio_to_whole_probe" is visible_ms over its median. At fit zoom
// the pane shows the whole picture, so only the time to the whole output is reported.
//
// The offscreen screen keeps the editor's pane small (about 400 x 500); BM_RegionOfPane times
// the region's encode and decode alone for the pane of a full-HD window (1000 x 800), beside
// the whole picture's encode and decode in the same run ("ratio_to_whole").
//
// Every step goes to a quality not probed since the probe cache was emptied, so no step decodes
// a kept file instead of encoding.
#include "core/jpeg_codec.h"
#include "core/jpeg_region.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "support/bench_photo.h"
#include "support/editor_harness.h"
#include "ui/main/picture_view.h"

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

using namespace vistrel;
using Clock = std::chrono::steady_clock;

const QString& photoPath() {
    static QTemporaryDir folder;
    static const QString path = [] {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString p = folder.filePath(QStringLiteral("photo24mp.jpg"));
        writePrivateFile(p, encodeJpeg(test::benchPhoto(), {90, false}));
        return p;
    }();
    return path;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Steps {
    std::vector<double> visible; // to the region drawn (or the whole output, without a region)
    std::vector<double> full;    // to the whole probe landed
};

// An editor showing the photo at the zoom given by the menu item, scrolled into the middle.
struct Editor {
    test::EditorHarness h;
    TForm1* editor = nullptr;
    PictureView* view = nullptr;
    QSlider* slider = nullptr;

    Editor(const char* zoomItem, bool live) {
        h.startAtActualSize();
        editor = &h.create();
        editor->settings().write(keys::livepreview, live);
        editor->show();
        QApplication::processEvents();
        h.prompts.openAnswers.push_back({photoPath()});
        editor->sSpeedButton1Click();
        test::settle();
        h.find<QAction>(zoomItem)->trigger();
        auto* box = h.find<QScrollArea>("ScrollBox2");
        box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum() / 2);
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
        view = h.find<PictureView>("Image2");
        slider = h.find<QSlider>("QualityTrackbar");
        QApplication::processEvents();
    }

    // One step to `quality`: the times to the pane's first new pixels and to the whole output.
    void step(int quality, bool regionFirst, Steps& steps) {
        editor->model().probeCache().clear();
        const auto start = Clock::now();
        slider->setValue(quality);
        if (regionFirst) {
            while (!view->hasPatch() && editor->model().busy())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            view->repaint(); // the region drawn
            steps.visible.push_back(msSince(start));
        }
        editor->model().waitUntilIdle();
        view->repaint();
        steps.full.push_back(msSince(start));
        if (!regionFirst)
            steps.visible.push_back(steps.full.back());
    }
};

void run(benchmark::State& state, const char* zoomItem, bool live, Steps& steps) {
    Editor editor(zoomItem, live);
    int quality = 30;
    for (auto _ : state) {
        editor.step(quality, live, steps);
        state.SetIterationTime(steps.visible.back() / 1000);
        quality = quality >= 90 ? 30 : quality + 1;
    }
}

Steps wholeAt100; // the peer: no region, the pane changes when the whole probe lands

void BM_SliderStepWholeProbeAt100(benchmark::State& state) {
    wholeAt100 = {};
    run(state, "Actualsize1", false, wholeAt100);
    state.counters["full_ms"] = median(wholeAt100.full);
}

void BM_SliderStepLiveAt100(benchmark::State& state) {
    Steps steps;
    run(state, "Actualsize1", true, steps);
    state.counters["visible_ms"] = median(steps.visible);
    state.counters["full_ms"] = median(steps.full);
    if (!wholeAt100.full.empty())
        state.counters["ratio_to_whole_probe"] = median(steps.visible) / median(wholeAt100.full);
}

void BM_SliderStepAtFit(benchmark::State& state) {
    Steps steps;
    run(state, "Zoomtofit1", true, steps);
    state.counters["full_ms"] = median(steps.full);
    if (!wholeAt100.full.empty())
        state.counters["ratio_to_whole_probe"] = median(steps.full) / median(wholeAt100.full);
}

void BM_RegionOfPane(benchmark::State& state) {
    const Picture& photo = test::benchPhoto();
    const PixelRect pane{2500, 1600, 1000, 800};
    std::vector<double> region, whole;
    int quality = 30;
    for (auto _ : state) {
        auto start = Clock::now();
        const JpegRegion shown = encodeJpegRegion(photo, pane, quality, true);
        benchmark::DoNotOptimize(shown.pixels.data());
        region.push_back(msSince(start));
        state.SetIterationTime(region.back() / 1000);
        start = Clock::now();
        Bytes file;
        encodeJpeg(photo, {quality, JpegEncoding(false)}, file);
        const Picture decoded = decodeJpeg(file);
        benchmark::DoNotOptimize(decoded.data());
        whole.push_back(msSince(start));
        quality = quality >= 90 ? 30 : quality + 1;
    }
    state.counters["region_ms"] = median(region);
    state.counters["whole_ms"] = median(whole);
    state.counters["ratio_to_whole"] = median(region) / median(whole);
}

BENCHMARK(BM_RegionOfPane)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderStepWholeProbeAt100)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderStepLiveAt100)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderStepAtFit)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
