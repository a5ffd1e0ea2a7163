// vistrel-cli batch --out DIR [--quality Q | --max-size KB | --min-ssim S] [--resize MODE] [--x X]
// [--y Y] [--effect ENTRY]... [--copyright] [--dirs] [--log FILE] PATH...: the batch window's run
// without the window, on the same engine: the same files, error lines, "error.log" and closing
// text. A size or SSIM goal chooses each file's quality on its final picture.
#include "command.h"
#include "quality_options.h"
#include "stamp_drawing.h"
#include "text_module_loader.h"

#include "batch/batch_report.h"
#include "batch/batch_run.h"
#include "batch/effect_entries.h"
#include "batch/file_search.h"
#include "core/error.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace vistrel::cli {

namespace {

struct ResizeName {
    const char* name;
    batch::ResizeMode mode;
};
constexpr ResizeName kResizeNames[] = {
    {"none", batch::ResizeMode::None}, {"exact", batch::ResizeMode::Exact}, {"to-y", batch::ResizeMode::ToY},
    {"to-x", batch::ResizeMode::ToX},  {"fit", batch::ResizeMode::Fit},
};

// A one-line bar on stderr, redrawn in place; only on a terminal.
class ProgressBar {
public:
    ProgressBar() : enabled_(::isatty(STDERR_FILENO) == 1) {}
    void show(int done, int count) {
        if (!enabled_ || count <= 0)
            return;
        constexpr int kWidth = 30;
        const int filled = int(std::int64_t(done) * kWidth / count);
        std::fprintf(stderr, "\r[%.*s%*s] %d/%d", filled, "##############################", kWidth - filled,
                     "", done, count);
        std::fflush(stderr);
        shown_ = true;
    }
    void clear() {
        if (shown_)
            std::fputs("\r\033[K", stderr);
        shown_ = false;
    }

private:
    bool enabled_;
    bool shown_ = false;
};

class BatchCommand : public Command {
public:
    void declare(CLI::App& app) override {
        app.add_option("PATH", paths_, "files to convert, or folders with --dirs")->required();
        app.add_option("--out", out_, "export folder (not created unless --dirs mirrors folders into it)")
            ->required()
            ->type_name("DIR");
        qualityOptions_.declare(app, "JPEG quality 0..100 (default 76; 0 encodes as 1)");
        app.add_option("--resize", resize_, "none (default), exact (X x Y), to-x, to-y, fit (into X x Y)")
            ->type_name("MODE");
        app.add_option("--x", x_, "target width (default 1280)")->type_name("X");
        app.add_option("--y", y_, "target height (default 1024)")->type_name("Y");
        app.add_option("--effect", effects_,
                       "effect entry, in order: Black&White, Contrast|N, Lightness|N, Darkness|N, "
                       "Saturation|N (N 0..255), Rotate 90CW, Rotate 90CCW")
            ->type_name("ENTRY")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        app.add_flag("--copyright", copyright_,
                     "stamp the copyright text (text, position and colour choice from the settings, font "
                     "from font.ini, see man vistrel-cli)");
        app.add_flag("--dirs", dirs_, "PATHs are folders: convert every picture below them, mirroring folders");
        app.add_option("--log", log_, "error log (default: error.log in the program's log folder, see man vistrel-cli)")->type_name("FILE");
    }

    void run(FileArguments&) override {
        batch::Job job = makeJob();

        // The run needs an event loop; with the stamp, the text module's offscreen application
        // is that loop's application (there can be only one).
        std::unique_ptr<QCoreApplication> application;
        if (job.copyright) {
            std::string error;
            const auto startText = reinterpret_cast<StartTextFunction>(textModuleSymbol(kStartTextSymbol));
            if (!startText(error))
                throw Error(error);
            const auto draw = reinterpret_cast<DrawStampFunction>(textModuleSymbol(kDrawStampSymbol));
            job.stamp = [draw](Picture& picture, const QString& text, int position, bool autoColour) {
                StampDrawing drawing;
                drawing.picture = &picture;
                drawing.text = text;
                drawing.position = position;
                drawing.autoColour = autoColour;
                if (!draw(drawing))
                    throw Error(drawing.error);
            };
        } else {
            application = std::make_unique<QCoreApplication>(argc_, argv_);
        }

        const int fileCount = int(job.files.size());
        batch::BatchRun run;
        ProgressBar bar;
        int done = 0;
        QObject::connect(&run, &batch::BatchRun::fileDone, &run, [&](const QString&, const QString&, const QString&) {
            bar.show(++done, fileCount);
        });
        // Files whose goal was out of reach are still written, at the nearest quality; each
        // gets a notice, in path order (workers finish in any order).
        QStringList notices;
        const batch::QualityRule rule = job.quality;
        QObject::connect(&run, &batch::BatchRun::goalMissed, &run, [&](const QString& path, int quality) {
            notices << QDir::toNativeSeparators(path) + QStringLiteral(": ") + batch::missedGoalNotice(rule, quality);
        });
        QObject::connect(&run, &batch::BatchRun::finished, &run, [] { QCoreApplication::exit(0); });
        bar.show(0, fileCount);
        run.start(std::move(job));
        if (run.isActive())
            QCoreApplication::exec();
        bar.clear();
        notices.sort();
        for (const QString& notice : notices)
            printError(notice);

        const QStringList& errors = run.errorLines();
        for (const QString& line : errors)
            printError(line);
        const QString elapsed = batch::elapsedText(run.elapsedMilliseconds());
        printLine(batch::closingText(QString::number(fileCount), elapsed, false));
        if (errors.isEmpty())
            return;
        const QString logPath = log_.empty() ? batch::defaultErrorLogPath() : QFile::decodeName(log_.c_str());
        if (log_.empty())
            batch::writeErrorLog(logPath, errors);
        else
            batch::writeErrorLogTo(logPath, errors);
        throw Error(QStringLiteral("%1 of %2 pictures failed; the errors were saved to \"%3\"")
                        .arg(errors.size())
                        .arg(fileCount)
                        .arg(QDir::toNativeSeparators(logPath))
                        .toStdString());
    }

private:
    batch::Job makeJob() {
        batch::Job job;
        job.quality = qualityOptions_.rule(keys::kDefaultBatchQuality, "quality must be between 0 and 100");
        bool knownMode = false;
        for (const ResizeName& entry : kResizeNames) {
            if (resize_ == entry.name) {
                job.resizeMode = entry.mode;
                knownMode = true;
            }
        }
        if (!knownMode)
            throw UsageError("unknown resize mode \"" + resize_ + "\" (none, exact, to-x, to-y, fit)");
        job.x = x_.empty() ? keys::kDefaultBatchWidth : parseInt(x_, "x");
        job.y = y_.empty() ? keys::kDefaultBatchHeight : parseInt(y_, "y");
        if (job.x < 1 || job.y < 1)
            throw UsageError("x and y must be at least 1");
        for (const std::string& text : effects_) {
            const std::optional<QString> entry = batch::normalisedEntry(textArgument(text));
            if (!entry)
                throw UsageError("unknown effect entry \"" + text +
                                 "\" (Black&White, Contrast|N, Lightness|N, Darkness|N, Saturation|N, "
                                 "Rotate 90CW, Rotate 90CCW; N 0..255)");
            job.effects << *entry;
        }
        job.copyright = copyright_;
        if (copyright_) {
            const SettingsStore settings;
            job.copyrightText = settings.read(keys::cptext);
            job.copyrightPosition = settings.read(keys::cpos);
            job.autoColour = settings.read(keys::autocolor);
        }
        job.exportFolder = QFileInfo(QFile::decodeName(out_.c_str())).absoluteFilePath();
        QStringList given;
        for (const std::string& path : paths_)
            given << QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath();
        job.mirrorFolders = dirs_;
        job.files = dirs_ ? batch::searchFolders(given) : given;
        return job;
    }

    std::vector<std::string> paths_, effects_;
    std::string out_, resize_ = "none", x_, y_, log_;
    bool copyright_ = false, dirs_ = false;
    QualityOptions qualityOptions_;
    int argc_ = 1;
    char program_[12] = "vistrel-cli";
    char* argv_[2] = {program_, nullptr};
};

} // namespace

std::unique_ptr<Command> makeBatchCommand() {
    return std::make_unique<BatchCommand>();
}

} // namespace vistrel::cli
