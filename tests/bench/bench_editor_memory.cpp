// The editor's peak memory while it works on a 24-megapixel picture: open, a probe at another
// quality, an effect, undo, copy and paste, each through the window's handlers and each waited
// for. The budget is 5 pictures of the working size (6000 x 4000 x 3 bytes) above what the
// process held before the first step, display copies included.
//
// The peak is the kernel's high-water mark of resident memory (VmHWM), set back to the current
// resident size before each step, so every step reports its own peak. All figures are in MB
// above the baseline taken before the open; "peak_pictures" is the highest step peak in
// pictures of the working size. "<step>_peak_MB" is a step's peak, "<step>_held_MB" what stays
// resident after it.
#include "core/jpeg_codec.h"
#include "core/memory_trim.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "support/bench_measure.h"
#include "support/editor_harness.h"
#include "support/picture_makers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vistrel;

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels
constexpr double kPictureBytes = double(kWidth) * kHeight * 3;
constexpr double kMb = 1024.0 * 1024.0;


// A step, and what shows it did its work (a step that did nothing would measure nothing).
struct Step {
    const char* name;
    std::function<void()> run;
    std::function<bool()> done;
};

void BM_EditorMemory(benchmark::State& state) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const QString path = folder.filePath(QStringLiteral("photo24mp.jpg"));
    writePrivateFile(path, encodeJpeg(test::makePhotoLikePicture(kWidth, kHeight, 7), {90, false}));

    for (auto _ : state) {
        test::EditorHarness h;
        TForm1& editor = h.create();
        editor.settings().write(keys::q, 74);
        editor.settings().write(keys::progressive, true);
        editor.show();
        QApplication::processEvents();
        h.prompts.openAnswers.push_back({path});
        auto* slider = h.find<QSlider>("QualityTrackbar");
        auto* invert = h.find<QAction>("Invert1");
        if (!slider || !invert) {
            state.SkipWithError("the editor lacks the quality slider or the Invert action");
            return;
        }

        const EditorModel& model = editor.model();
        const auto quality = [&] { return model.figures() ? model.figures()->quality : -1; };
        // The working picture before a step; weak, so that it does not stay resident.
        std::weak_ptr<const Picture> before;
        const auto changed = [&] { return model.working() && model.working() != before.lock(); };
        const std::vector<Step> steps = {
            {"open", [&] { editor.sSpeedButton1Click(); },
             [&] { return model.working() && model.working()->width() == kWidth && quality() == 74; }},
            {"probe",
             [&] {
                 slider->setValue(50);
                 editor.QualityTrackbarMouseUp();
             },
             [&] { return quality() == 50; }},
            {"effect",
             [&] {
                 before = model.working();
                 invert->trigger();
             },
             changed},
            {"undo",
             [&] {
                 before = model.working();
                 editor.sSpeedButton9Click();
             },
             changed},
            {"copy", [&] { editor.Copy1Click(); }, [] { return QApplication::clipboard()->mimeData()->hasImage(); }},
            {"paste", [&] { editor.Paste1Click(); }, [&] { return model.source().bytes.empty(); }},
        };

        trimMemory();
        const long baseKb = test::statusKb("VmRSS:");
        double peakMb = 0;
        for (const Step& step : steps) {
            test::resetPeak();
            step.run();
            editor.model().waitUntilIdle();
            QApplication::processEvents(); // paints included
            const double stepPeak = double(test::statusKb("VmHWM:") - baseKb) / 1024.0;
            // The worker drops its copy of the request's starting state just after handing the
            // outcome over; give it that moment before reading what stays resident.
            QThread::msleep(50);
            const double held = double(test::statusKb("VmRSS:") - baseKb) / 1024.0;
            if (!step.done()) {
                state.SkipWithError((std::string("the step did not happen: ") + step.name).c_str());
                return;
            }
            peakMb = std::max(peakMb, stepPeak);
            state.counters[std::string(step.name) + "_peak_MB"] = stepPeak;
            state.counters[std::string(step.name) + "_held_MB"] = held;
        }
        if (h.prompts.count("error") != 0 || !editor.model().figures() || h.find<QLabel>("sPanel7")->text().isEmpty())
            state.SkipWithError("a step failed or left no readouts");
        state.counters["peak_MB"] = peakMb;
        state.counters["peak_pictures"] = peakMb * kMb / kPictureBytes;
        state.counters["picture_MB"] = kPictureBytes / kMb;
    }
}

BENCHMARK(BM_EditorMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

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
