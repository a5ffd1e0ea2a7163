// vistrel-cli batch --out DIR [--quality Q | --max-size KB | --min-ssim S] [--progressive] [--optimize]
// [--subsampling 420|422|444 | --best-subsampling] [--resize MODE] [--resample bilinear|sharp] [--x X]
// [--y Y] [--effect ENTRY]... [--copyright] [--dirs] [--log FILE] [-j N] [--json] [--overwrite]
// [--format jpeg|webp|avif|best] [--files-from FILE|- [--null] [--base DIR]] [--dry-run] [--keep-dates]
// [--suffix TEXT] [--resume [--retry-failed]] [--settings] PATH...: the batch window's run without the window, on the same engine: the same files, error
// lines, "error.log" and closing text. A size or SSIM goal chooses each file's quality on its
// final picture. File names are taken as the bytes given (file_names.h), so names that are not
// valid UTF-8 are converted like any other.
#include "command.h"
#include "encoder_options.h"
#include "format_option.h"
#include "photo_options.h"
#include "quality_options.h"
#include "stamp_drawing.h"
#include "text_module_loader.h"

#include "batch/batch_report.h"
#include "batch/batch_run.h"
#include "batch/effect_entries.h"
#include "batch/file_list.h"
#include "batch/file_names.h"
#include "batch/file_search.h"
#include "batch/output_file.h"
#include "core/processors.h"
#include "batch/resume_manifest.h"
#include "batch/shards.h"
#include "core/error.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "desktop_settings.h"
#include "stop_signals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::cli {

namespace {

// Pairs a word accepted by --resize with the mode it selects.
struct ResizeName {
    const char* name;
    batch::ResizeMode mode;
};
// makeJob searches this table for an exact, case-sensitive match. The help of --resize and the
// error for an unknown mode spell the same names out by hand, so a new row needs both texts
// changed as well.
constexpr ResizeName kResizeNames[] = {
    {"none", batch::ResizeMode::None}, {"exact", batch::ResizeMode::Exact}, {"to-y", batch::ResizeMode::ToY},
    {"to-x", batch::ResizeMode::ToX},  {"fit", batch::ResizeMode::Fit},
};

// A one-line bar on stderr, redrawn in place; only on a terminal.
class ProgressBar {
public:
    // Whether stderr is a terminal is asked once, here. When it is a file or a pipe, show does
    // nothing, and shown_ stays false so clear does nothing either.
    ProgressBar() : enabled_(::isatty(STDERR_FILENO) == 1) {}
    void show(int done, int count) {
        // An empty run has a count of 0, which would otherwise be the divisor below.
        if (!enabled_ || count <= 0)
            return;
        constexpr int kWidth = 30;
        // The product is taken in 64 bits because done * 30 would overflow an int for very long
        // lists. With done 5 of 12 it is 150 / 12 = 12 filled cells, and the padding below takes
        // the other 18, so the bar keeps its width.
        const int filled = int(std::int64_t(done) * kWidth / count);
        // The carriage return goes back to the start of the line and no newline follows, so the
        // next call draws over this one. The first precision cuts the row of # to the filled part;
        // the width after it pads an empty string with blanks.
        std::fprintf(stderr, "\r[%.*s%*s] %d/%d", filled, "##############################", kWidth - filled,
                     "", done, count);
        std::fflush(stderr);
        shown_ = true;
    }
    // Has to run before other text goes to stderr, or that text would land on the end of the bar's
    // line. The escape sequence erases from the cursor to the end of the line.
    void clear() {
        if (shown_)
            std::fputs("\r\033[K", stderr);
        shown_ = false;
    }

private:
    bool enabled_;
    bool shown_ = false;
};

// A line on stderr with names in their own bytes.
void printRawError(const QString& line) {
    // The line may hold file names that are not valid UTF-8. bytesOfName turns them back into
    // bytes, the counterpart of nameFromBytes that absoluteName applied to the arguments, where an
    // ordinary conversion could replace what it cannot encode.
    const QByteArray bytes = batch::bytesOfName(line);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

void printJson(const QJsonObject& object) {
    // The compact form holds no line breaks, which is what makes one object a line possible: a
    // reader can split the output at newlines and parse each piece by itself.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed after each object, because stdout into a pipe is block buffered and a program
    // following the run would otherwise see results late and in bursts.
    std::fflush(stdout);
}

// A name given on the command line, as an absolute path.
// The entries --effect takes and their amounts, as its help and its error name them:
// "<entries><between>N 0..255<after>".
std::string effectForms(const char* between, const char* after) {
    // The upper bound comes from the constant, so help and error follow it when it changes. The
    // two texts around it let the help open its own parenthesis with " (" while the error, already
    // inside one, goes on with "; ".
    return (batch::entryForms() + QString::fromLatin1(between) +
            QStringLiteral("N 0..%1").arg(kMaxBatchEffectAmount) + QString::fromLatin1(after))
        .toStdString();
}

QString absoluteName(const std::string& given) {
    QString name = batch::nameFromBytes(QByteArray::fromStdString(given));
    if (!name.startsWith(QLatin1Char('/'))) {
        char buffer[4096];
        // The working directory is read as bytes, so that one with a name outside UTF-8 survives
        // the round trip. QDir::currentPath is the fallback when getcwd fails, for instance
        // because the path does not fit the buffer.
        const QString current = ::getcwd(buffer, sizeof(buffer)) ? batch::nameFromBytes(QByteArray(buffer)) : QDir::currentPath();
        name = current + QLatin1Char('/') + name;
    }
    // Works on the text alone: "." and ".." parts and doubled slashes go, symbolic links are not
    // resolved. In /home/a the argument "../b/./c.jpg" becomes /home/b/c.jpg, and "." becomes
    // /home/a, which listedFiles relies on.
    return QDir::cleanPath(name);
}

// The export folder, made with every missing level when it is not there, and checked to be a
// folder this process may write into; before anything is read. Throws UsageError otherwise.
void prepareExportFolder(const QString& folder) {
    // The path as people see it, for the messages only; the system calls get the bytes of the
    // unchanged name.
    const QString shown = QDir::toNativeSeparators(folder);
    if (!batch::makeFolders(folder))
        throw UsageError(("the export folder \"" + shown + "\" cannot be made: " + systemReason(errno)).toStdString());
    // Creating a file in a folder takes both write and search permission on it, hence the two
    // flags. Checking here makes a bad folder one usage error at the start instead of one failure
    // for each picture.
    if (::access(batch::bytesOfName(folder).constData(), W_OK | X_OK) != 0)
        throw UsageError(("the export folder \"" + shown + "\" is not writable: " + systemReason(errno)).toStdString());
}

// "Repacked 12 JPEG files without loss: 10240 KB -> 8110 KB, 20.8 % smaller".
QString repackSavingText(int files, std::int64_t bytesIn, std::int64_t bytesOut) {
    // The share is worked out from bytes and not from the rounded KB in the text, so the two can
    // differ slightly for small totals. 10240 KB to 8110 KB gives 100 * 2130 / 10240 = 20.8.
    // Without input bytes it is 0.0, and outputs larger than their inputs give a negative figure.
    const double saving = bytesIn > 0 ? 100.0 * double(bytesIn - bytesOut) / double(bytesIn) : 0.0;
    return QStringLiteral("Repacked %1 JPEG files without loss: %2 KB -> %3 KB, %4 % smaller")
        .arg(files)
        .arg(bytesIn / 1024)
        .arg(bytesOut / 1024)
        .arg(QString::number(saving, 'f', 1));
}

// Builds the --json line of one finished file. Every key is present in each object; a value that
// does not apply is null, so readers need not test for missing keys.
QJsonObject fileObject(const QString& path, const batch::FileOutcome& outcome) {
    QJsonObject object;
    object[QStringLiteral("input")] = path;
    object[QStringLiteral("output")] = outcome.outputPath.isEmpty() ? QJsonValue() : QJsonValue(outcome.outputPath);
    // The order decides when several marks are set: a failed stage wins over all of them, then
    // skipped, copied and repacked. "converted" is what remains, a picture that was really
    // encoded.
    object[QStringLiteral("status")] = !outcome.failedStage.isEmpty() ? QStringLiteral("failed")
                                       : outcome.skipped           ? QStringLiteral("skipped")
                                       : outcome.copied            ? QStringLiteral("copied")
                                       : outcome.repacked          ? QStringLiteral("repacked")
                                                                   : QStringLiteral("converted");
    // A file skipped as failed before names the stage it failed at then.
    const QString& error = outcome.failedStage.isEmpty() ? outcome.earlierFailure : outcome.failedStage;
    object[QStringLiteral("error")] = error.isEmpty() ? QJsonValue() : QJsonValue(error);
    // The 64-bit sizes go into JSON as doubles, which hold whole numbers exactly up to 2^53 bytes.
    object[QStringLiteral("bytes_in")] = double(outcome.inputBytes);
    object[QStringLiteral("bytes_out")] = double(outcome.outputBytes);
    // A quality is given only for a file encoded in this run. Copied, skipped, repacked and failed
    // files get null, as no quality of this run stands behind an output of theirs.
    object[QStringLiteral("quality")] =
        outcome.failedStage.isEmpty() && !outcome.copied && !outcome.skipped && !outcome.repacked
            ? QJsonValue(outcome.quality)
            : QJsonValue();
    object[QStringLiteral("ssim")] = outcome.ssim ? QJsonValue(*outcome.ssim) : QJsonValue();
    object[QStringLiteral("score")] = outcome.score ? QJsonValue(*outcome.score) : QJsonValue();
    object[QStringLiteral("milliseconds")] = double(outcome.milliseconds);
    return object;
}

// The options are bound to the members by declare and filled in by the parser. run then has
// makeJob turn them into a checked batch::Job, findFiles put the files in it, and either dryRun
// describe the outcome or a BatchRun carry it out while signals from it feed the counters, the bar
// and the JSON lines.
class BatchCommand : public Command {
public:
    // The parser keeps references to the members given here, so this object must stay where it is
    // until parsing is over. Numbers such as --x and --jobs are taken as text and parsed later,
    // which leaves an empty string to mean that the option was not given.
    void declare(CLI::App& app) override {
        app.add_option("PATH", paths_, "files to convert, or folders with --dirs");
        app.add_option("--out", out_, "export folder (not created unless --dirs mirrors folders into it)")
            ->required()
            ->type_name("DIR");
        qualityOptions_.declare(app, "JPEG quality 0..100 (default 76; 0 encodes as 1)");
        encoderOptions_.declare(app, false);
        app.add_option("--resize", resize_, "none (default), exact (X x Y), to-x, to-y, fit (into X x Y)")
            ->type_name("MODE");
        app.add_option("--resample", resample_,
                       "how --resize resamples: bilinear (default) or sharp (a Lanczos-3 filter: no false "
                       "patterns from detail finer than the new size)")
            ->type_name("bilinear|sharp");
        app.add_option("--x", x_, "target width (default 1280)")->type_name("X");
        app.add_option("--y", y_, "target height (default 1024)")->type_name("Y");
        // A vector option would by default take every word that follows it. With extra arguments
        // off, each --effect takes one value and a PATH after it stays a PATH; TakeAll keeps the
        // values of repeated options in their order.
        app.add_option("--effect", effects_, "effect entry, in order: " + effectForms(" (", ")"))
            ->type_name("ENTRY")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false);
        app.add_flag("--copyright", copyright_,
                     "stamp the copyright text (\"By Ostrik\" in the upper left, black, or the desktop's with "
                     "--settings; font from font.ini, see man vistrel-cli)");
        app.add_flag("--dirs", dirs_, "PATHs are folders: convert every picture below them, mirroring folders");
        app.add_option("--log", log_, "error log (default: error.log in the program's log folder, see man vistrel-cli)")->type_name("FILE");
        photoOptions_.declare(app);
        formatOption_.declare(app);
        app.add_option("-j,--jobs", jobs_, "files converted at once (default: the processors this process may use)")
            ->type_name("N");
        app.add_flag("--json", json_,
                     "one JSON object a line on stdout per file, then a closing object; the closing text goes "
                     "to stderr");
        app.add_flag("--overwrite", overwrite_, "replace output files that exist (never one of the inputs)");
        app.add_option("--shard", shard_,
                       "convert only part K of N of the files (K from 1), by a stable hash of each path below "
                       "its folder; \"auto\" takes K and N from a Kubernetes Indexed Job, a Slurm job array or "
                       "GNU parallel")
            ->type_name("K/N|auto");
        app.add_option("--shards", shards_, "the number of parts for --shard auto (Kubernetes, GNU parallel)")
            ->type_name("N");
        app.add_flag("--resume", resume_,
                     "skip files an earlier run with --resume finished or failed (recorded beside the outputs; "
                     "a run with nothing newly failed exits 0) and replace what it left unfinished");
        app.add_option("--min-saving", minSaving_,
                       "copy a JPEG input unchanged when its output would not be at least P % smaller")
            ->type_name("P");
        app.add_option("--files-from", filesFrom_,
                       "also convert the files listed in FILE (- for standard input), one path a line")
            ->type_name("FILE|-");
        app.add_flag("--null", null_, "the --files-from list is separated by NUL bytes (find -print0)");
        app.add_option("--base", base_,
                       "relative paths of --files-from are below DIR, and the folders below DIR are mirrored "
                       "under the export folder")
            ->type_name("DIR");
        app.add_flag("--dry-run", dryRun_,
                     "print what would be written (with --json one object per file) and write nothing");
        app.add_flag("--keep-dates", keepDates_, "outputs get the modification time of their input");
        app.add_option("--suffix", suffix_, "name outputs NAME-TEXT.EXT (so they can be written beside their inputs)")
            ->type_name("TEXT");
        app.add_flag("--retry-failed", retryFailed_,
                     "with --resume: convert again the files an earlier run failed (they are skipped otherwise)");
        settings_.declare(app, "the copyright text, position and colour choice");
        app.add_flag("--lossless-jpeg", losslessJpeg_,
                     "with --format jxl: repack each JPEG input without loss (the very JPEG comes back from it "
                     "with vistrel-cli repack) instead of encoding it again; other inputs are encoded");
        // The range check runs while the command line is parsed, so makeJob can use the number as
        // it is.
        app.add_option("--effort", effort_, "how hard the JPEG XL encoder works: 1 (fastest) .. 9 (smallest), 7 by default")
            ->type_name("N")
            ->check(CLI::Range(1, 9));
    }

    // The order matters: options are checked first, then the export folder is prepared, then files
    // are searched for, so a mistake in the options leaves no new folder behind and costs no long
    // search. Failures leave as exceptions; a plain return means success.
    void run(FileArguments&) override {
        batch::Job job = makeJob();
        // An empty text means -j was not given, so the default is asked for only then. An explicit
        // 0 is not read as "choose for me"; the check below refuses it.
        const int jobs = jobs_.empty() ? usableProcessors() : parseInt(jobs_, "jobs");
        if (jobs < 1)
            throw UsageError("jobs must be at least 1");
        // The export folder is ready before any file is read or searched for.
        if (!dryRun_)
            prepareExportFolder(job.exportFolder);
        findFiles(job);
        // A dry run ends here, before the log name is checked and before an application or the
        // text module is set up, none of which it needs.
        if (dryRun_) {
            dryRun(job);
            return;
        }
        // The log is written over whatever has its name: never over one of the inputs.
        if (!log_.empty() && batch::InputIdentities(job.files).holds(absoluteName(log_)))
            throw Error(("Cannot write file \"" + QDir::toNativeSeparators(absoluteName(log_)) +
                         "\". It is one of the input files; choose another log name.")
                            .toStdString());

        // The run needs an event loop; with the stamp, the text module's offscreen application
        // is that loop's application (there can be only one).
        std::unique_ptr<QCoreApplication> application;
        // Exactly one of the branches sets up the application object, and it must exist before
        // BatchRun and the event loop are used. With the stamp, startText does it inside the text
        // module and the local pointer stays empty.
        if (job.copyright) {
            std::string error;
            const auto startText = reinterpret_cast<StartTextFunction>(textModuleSymbol(kStartTextSymbol));
            if (!startText(error))
                throw Error(error);
            const auto draw = reinterpret_cast<DrawStampFunction>(textModuleSymbol(kDrawStampSymbol));
            // The function pointer is captured by value, so the callable can move into the run
            // together with the job. The module reports trouble by returning false with a text in
            // drawing.error, which is turned into an Error here, the kind of failure used
            // elsewhere in this command.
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

        // The count, the minimum saving and the quality rule are copied out of the job while it is
        // still whole; run.start further down takes it by move, and the callbacks and closing
        // texts need them after that.
        const int fileCount = int(job.files.size());
        batch::BatchRun run(jobs);
        ProgressBar bar;
        int done = 0;
        std::int64_t bytesIn = 0, bytesOut = 0;
        int copied = 0;
        int skipped = 0;
        int repacked = 0;
        std::int64_t repackedIn = 0, repackedOut = 0;
        const int minSaving = job.minSaving;
        QStringList notices;
        // The run itself is the context object of these connections, so the callbacks are executed
        // in the thread it lives in, this one, even when a signal comes from a worker. That is why
        // the counters are plain variables without a lock.
        QObject::connect(&run, &batch::BatchRun::fileReported, &run,
                         [&](const QString& path, const batch::FileOutcome& outcome) {
                             bytesIn += outcome.inputBytes;
                             bytesOut += outcome.outputBytes;
                             if (outcome.skipped)
                                 ++skipped;
                             // Repacked files are also part of the overall byte totals above;
                             // their own sums serve the text about lossless repacking.
                             if (outcome.repacked) {
                                 ++repacked;
                                 repackedIn += outcome.inputBytes;
                                 repackedOut += outcome.outputBytes;
                             }
                             if (outcome.copied) {
                                 ++copied;
                                 // Notices are collected, not printed at once: a line written now
                                 // would tear the progress bar. They begin with the path, so
                                 // sorting them later puts them in path order.
                                 notices << path + QStringLiteral(": copied unchanged, its output would not be %1 % smaller")
                                                       .arg(minSaving);
                             }
                             if (json_)
                                 printJson(fileObject(path, outcome));
                         });
        // The bar counts fileDone signals, independently of fileReported, which does the sums and
        // the JSON lines.
        QObject::connect(&run, &batch::BatchRun::fileDone, &run, [&](const QString&, const QString&, const QString&) {
            bar.show(++done, fileCount);
        });
        // Files whose goal was out of reach are still written, at the nearest quality; each
        // gets a notice, in path order (workers finish in any order).
        const batch::QualityRule rule = job.quality;
        QObject::connect(&run, &batch::BatchRun::goalMissed, &run, [&](const QString& path, int quality) {
            notices << QDir::toNativeSeparators(path) + QStringLiteral(": ") + batch::missedGoalNotice(rule, quality);
        });
        QObject::connect(&run, &batch::BatchRun::finished, &run, [] { QCoreApplication::exit(0); });
        // Set up before the run starts, so that a signal arriving early in the run is already
        // handled. It lives to the end of this method, as the exit code below depends on the
        // signal it recorded.
        StopSignals stop(run);
        bar.show(0, fileCount);
        run.start(std::move(job));
        // A run that is over as soon as it started, as one without files may be, has already sent
        // finished. QCoreApplication::exit does nothing before the loop runs, so entering exec
        // then would wait for ever.
        if (run.isActive())
            QCoreApplication::exec();
        // From here on text goes to the terminal again, so the bar is removed first.
        bar.clear();
        notices.sort();
        for (const QString& notice : notices)
            printRawError(notice);

        const QStringList& errors = run.errorLines();
        for (const QString& line : errors)
            printRawError(line);
        // What the lossless repacking saved, beside the run's own closing text.
        if (repacked > 0 && !json_)
            printLine(repackSavingText(repacked, repackedIn, repackedOut));
        const QString elapsed = batch::elapsedText(run.elapsedMilliseconds());
        const batch::RunReport report = batch::finishRunReport(
            errors, QString::number(fileCount), elapsed, log_.empty() ? QString() : absoluteName(log_));
        const batch::Progress& progress = run.lastProgress();
        // With --json stdout holds nothing but JSON lines: the closing object is the last of them
        // and the text for people moves to stderr. The repacking text above is left out for the
        // same reason; its count is in the object.
        if (json_) {
            QJsonObject closing;
            closing[QStringLiteral("files")] = fileCount;
            // progress.converted is treated as including the copied, skipped and repacked files,
            // which have keys of their own. With 10 there, 2 copied, 3 skipped and 1 repacked, 4
            // were encoded.
            closing[QStringLiteral("converted")] = progress.converted - copied - skipped - repacked;
            closing[QStringLiteral("copied")] = copied;
            closing[QStringLiteral("repacked")] = repacked;
            closing[QStringLiteral("skipped")] = skipped;
            closing[QStringLiteral("failed")] = progress.failed;
            closing[QStringLiteral("failed_earlier")] = progress.failedEarlier;
            closing[QStringLiteral("bytes_in")] = double(bytesIn);
            closing[QStringLiteral("bytes_out")] = double(bytesOut);
            closing[QStringLiteral("milliseconds")] = double(run.elapsedMilliseconds());
            closing[QStringLiteral("log")] = report.logPath.isEmpty() ? QJsonValue() : QJsonValue(report.logPath);
            printJson(closing);
            printError(report.closing);
        } else {
            printLine(report.closing);
        }
        // The failures are raised only now, after the closing text or object, so the totals are
        // printed in any case. The first that applies decides the exit: an unwritten log, then a
        // stop signal, then failed pictures.
        if (!report.logFailure.isEmpty())
            throw Error(report.logFailure.toStdString());
        // Follows the shell's custom of 128 plus the signal number: SIGINT (2) ends with 130 and
        // SIGTERM (15) with 143, so a calling script can tell a stopped run from a failed one.
        if (stop.signal() != 0)
            throw ExitWith(128 + stop.signal(),
                           QStringLiteral("stopped by %1: %2 files not started; running files finished or stopped")
                               .arg(QLatin1String(stop.signal() == SIGINT ? "SIGINT" : "SIGTERM"))
                               .arg(run.notStarted())
                               .toStdString());
        if (errors.isEmpty())
            return;
        // Warnings (a damaged picture converted all the same) and the lines of failures a resumed
        // run remembers are logged but fail nothing; an error of the run's own (a resume manifest
        // that could not be written) fails it too.
        if (progress.failed == 0 && progress.errors <= progress.failedEarlier)
            return;
        // Reached with no failed picture but more errors than the remembered failures explain, for
        // example 4 errors with 3 failed earlier. The message must not blame a picture, so it has
        // its own wording.
        if (progress.failed == 0)
            throw Error(QStringLiteral("Every picture was converted, but not all of the run's records were written; the "
                                       "errors were saved to \"%1\"")
                            .arg(QDir::toNativeSeparators(report.logPath))
                            .toStdString());
        throw Error(QStringLiteral("%1 of %2 pictures failed; the errors were saved to \"%3\"")
                        .arg(progress.failed)
                        .arg(fileCount)
                        .arg(QDir::toNativeSeparators(report.logPath))
                        .toStdString());
    }

private:
    // Checks the options and how they combine, and throws UsageError at the first one that does
    // not fit. It leaves the file list empty for findFiles, but sets shard_choice_, which
    // findFiles reads, so it has to be called first.
    batch::Job makeJob() {
        batch::Job job;
        job.quality = qualityOptions_.rule(keys::kDefaultBatchQuality, "quality must be between 0 and 100");
        job.encoding = encoderOptions_.encoding();
        job.bestFormat = formatOption_.best();
        if (job.bestFormat && job.quality.goal == batch::QualityRule::Goal::Fixed)
            throw UsageError("--format best chooses by a goal: give --max-size, --min-ssim or --min-score");
        // With --format best the format is only set to JPEG for the time being and bestFormat is
        // what counts. The checks below therefore test both: format alone would let --min-saving
        // pass together with best.
        job.format = job.bestFormat ? EncodeFormat::Jpeg : formatOption_.format();
        if (losslessJpeg_ && (job.format != EncodeFormat::Jxl || job.bestFormat))
            throw UsageError("--lossless-jpeg repacks JPEG inputs into JPEG XL outputs; it needs --format jxl");
        job.losslessJpeg = losslessJpeg_;
        job.jxlEffort = effort_;
        if ((job.format != EncodeFormat::Jpeg || job.bestFormat) && !minSaving_.empty())
            throw UsageError("--min-saving copies JPEG inputs into JPEG outputs; it needs --format jpeg");
        bool knownMode = false;
        for (const ResizeName& entry : kResizeNames) {
            if (resize_ == entry.name) {
                job.resizeMode = entry.mode;
                knownMode = true;
            }
        }
        if (!knownMode)
            throw UsageError("unknown resize mode \"" + resize_ + "\" (none, exact, to-x, to-y, fit)");
        // parseResample gives nothing for an unknown word, so a typing error is reported and not
        // quietly taken as the default.
        const std::optional<Resample> resample = parseResample(resample_);
        if (!resample)
            throw UsageError("resample must be bilinear or sharp, not \"" + resample_ + "\"");
        job.resample = *resample;
        job.x = x_.empty() ? keys::kDefaultBatchWidth : parseInt(x_, "x");
        job.y = y_.empty() ? keys::kDefaultBatchHeight : parseInt(y_, "y");
        if (job.x < 1 || job.y < 1)
            throw UsageError("x and y must be at least 1");
        // Each entry is stored in its normalised form, in the order given. The error quotes the
        // text as it was typed.
        for (const std::string& text : effects_) {
            const std::optional<QString> entry = batch::normalisedEntry(textArgument(text));
            if (!entry)
                throw UsageError("unknown effect entry \"" + text + "\" (" + effectForms("; ", ")"));
            job.effects << *entry;
        }
        job.copyright = copyright_;
        // The stored settings are read only when a stamp is wanted; other runs do not touch them
        // for it.
        if (copyright_) {
            job.copyrightText = settings_.read(keys::cptext);
            job.copyrightPosition = settings_.read(keys::cpos);
            job.autoColour = settings_.read(keys::autocolor);
        }
        job.exportFolder = absoluteName(out_);
        job.replaceExisting = overwrite_;
        job.resume = resume_;
        if (retryFailed_ && !resume_)
            throw UsageError("--retry-failed is for --resume");
        job.retryFailed = retryFailed_;
        job.keepDates = keepDates_;
        // The suffix becomes part of each output's name. A slash in it, as in "a/b", would turn
        // the name into a path to another folder, so it is refused.
        if (!suffix_.empty()) {
            job.suffix = batch::nameFromBytes(QByteArray::fromStdString(suffix_));
            if (suffix_.find('/') != std::string::npos || suffix_.find('\0') != std::string::npos)
                throw UsageError("the suffix is part of a file name: it cannot hold \"/\"");
        }
        if (paths_.empty() && filesFrom_.empty())
            throw UsageError("give the files to convert: PATH... or --files-from FILE");
        if (!filesFrom_.empty() && dirs_)
            throw UsageError("--files-from lists files; it does not go with --dirs");
        if ((null_ || !base_.empty()) && filesFrom_.empty())
            throw UsageError("--null and --base are for --files-from");
        if (!shard_.empty()) {
            if (shard_ == "auto") {
                // shardFromEnvironment takes 0 for "no count given". An explicit --shards 0 is
                // refused by the next check, so it cannot pass for a missing option.
                const int shards = shards_.empty() ? 0 : parseInt(shards_, "shards");
                if (!shards_.empty() && shards < 1)
                    throw UsageError("shards must be at least 1");
                // A missing variable or a count that disagrees is a matter of how the command was
                // started, so the Error becomes a UsageError with the same text.
                try {
                    shard_choice_ = batch::shardFromEnvironment(shards, [](const char* name) { return std::getenv(name); });
                } catch (const Error& e) {
                    throw UsageError(e.what());
                }
            } else {
                shard_choice_ = batch::parseShard(shard_);
                if (!shard_choice_)
                    throw UsageError("shard must be K/N with 1 <= K <= N, or auto, not \"" + shard_ + "\"");
            }
            // The manifest's name is made from the part's index and the count, so --resume finds
            // the records of the same part again. Starting again with another N means other names,
            // and also another division of the files.
            job.manifestName = batch::ResumeManifests::manifestNameFor(shard_choice_->index, shard_choice_->count);
        } else if (!shards_.empty()) {
            throw UsageError("--shards is for --shard auto");
        }
        // 0 and 100 are outside the range: the first would ask for no saving at all and the second
        // for an empty output. Without the option the job keeps its own default.
        if (!minSaving_.empty()) {
            job.minSaving = parseInt(minSaving_, "min-saving");
            if (job.minSaving < 1 || job.minSaving > 99)
                throw UsageError("min-saving must be a percentage from 1 to 99");
        }
        job.keep = photoOptions_.keep();
        job.toSrgb = photoOptions_.toSrgb();
        return job;
    }

    // The files of the job: the paths given (every picture below them with --dirs) and those of
    // the --files-from list, only the shard's own when the job is sharded.
    void findFiles(batch::Job& job) const {
        QStringList given;
        for (const std::string& path : paths_)
            given << absoluteName(path);
        job.mirrorFolders = dirs_;
        // Only a shard filters; without one the search lists every file as it finds it.
        batch::SearchFilter keep;
        // With --shard 2/3 a file stays when its hash modulo 3 is 1. An empty filter means that
        // nothing is left out, so the uses below test it before calling it.
        if (shard_choice_)
            keep = [this](const QString& file, const QString& root) { return batch::inShard(file, root, *shard_choice_); };
        if (dirs_) {
            // A folder that is not there would only give an empty run that looks like success.
            for (const QString& folder : given) {
                // stat follows symbolic links, so a link to a folder is accepted as a folder.
                struct stat st {};
                if (::stat(batch::bytesOfName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                    throw UsageError(("\"" + QDir::toNativeSeparators(folder) + "\" is not a folder that can be searched")
                                         .toStdString());
            }
            // The given folders are also the roots, below which the search takes the paths to
            // mirror and to hash. The filter goes into the search, so the list comes back already
            // reduced to the shard's files.
            job.searchRoots = given;
            job.files = batch::searchFolders(given, {}, keep);
            return;
        }
        // Files named as PATH come before those of the list; both can be given in one command.
        QStringList files = given;
        if (!filesFrom_.empty()) {
            const QString base = base_.empty() ? QString() : absoluteName(base_);
            if (!base.isEmpty()) {
                // The roots must be set before the loop below: a file's shard is chosen by its
                // path below the root. With --base /data/in the file /data/in/a/1.jpg counts as
                // a/1.jpg, so machines that mount the collection in different places still agree
                // on the parts.
                job.mirrorFolders = true;
                job.searchRoots = {base};
            }
            files += listedFiles(base);
        }
        for (const QString& file : files)
            if (!keep || keep(file, batch::searchRootOf(file, job.searchRoots)))
                job.files << file;
    }

    // The paths of the --files-from list, relative ones taken below the base (or the current
    // folder), in the order listed.
    QStringList listedFiles(const QString& base) const {
        // absoluteName(".") is the current folder, so relative paths in the list mean the same as
        // relative paths on the command line when there is no --base.
        return batch::parseFileList(readList(), null_, base.isEmpty() ? absoluteName(".") : base);
    }

    // The list's bytes, from the file or standard input, up to a bound no real list reaches.
    QByteArray readList() const {
        // 2^30 bytes. The size is tested after each piece of up to 1 MiB, so an endless input is
        // stopped soon after the bound and does not fill the memory.
        constexpr qint64 kMaxList = qint64(1) << 30;
        QFile file;
        // "-" stands for standard input; a file really called that can be given as "./-".
        const bool standardInput = filesFrom_ == "-";
        // In the second branch the comma operator sets the name first and then yields the result
        // of open, so both branches are true on failure and share the throw.
        if (standardInput ? !file.open(stdin, QIODevice::ReadOnly)
                          : (file.setFileName(QFile::decodeName(filesFrom_.c_str())), !file.open(QIODevice::ReadOnly)))
            throw UsageError("the list \"" + filesFrom_ + "\" cannot be read: " + file.errorString().toStdString());
        QByteArray list;
        while (true) {
            // An empty piece is both the end of the list and a read error. The error check after
            // the loop tells them apart, so a list cut short by an error is not converted as if it
            // were complete.
            const QByteArray piece = file.read(1 << 20);
            if (piece.isEmpty())
                break;
            list += piece;
            if (list.size() > kMaxList)
                throw UsageError("the list \"" + filesFrom_ + "\" is longer than 1 GiB");
        }
        if (file.error() != QFileDevice::NoError)
            throw UsageError("the list \"" + filesFrom_ + "\" cannot be read: " + file.errorString().toStdString());
        return list;
    }

    // What the run would write, file by file, without writing anything: an output that would be
    // written (or replaced), or the reason it would be skipped.
    void dryRun(const batch::Job& job) const {
        // Stays null without --resume, and the tests below check for that before they ask for
        // records.
        std::unique_ptr<batch::ResumeManifests> manifests;
        if (job.resume)
            manifests = std::make_unique<batch::ResumeManifests>(job.manifestName, job.exportFolder);
        // Output names that earlier files of this list have claimed. Nothing is written, so a
        // clash between two inputs cannot be seen on disk: if a.jpg and a.png both lead to
        // out/a.jpg, the first claims it and the second is shown as skip-taken.
        QSet<QString> claimed;
        QHash<QString, bool> folders; // output folder -> whether it exists
        int writes = 0, skips = 0;
        QByteArray text;
        for (const QString& file : job.files) {
            const QString root = batch::searchRootOf(file, job.searchRoots);
            // Several names are possible when the format is not settled before encoding. The first
            // one is shown and looked up on disk, but all of them are tested and claimed, since
            // any could become the output.
            const QStringList outputs = batch::possibleOutputsFor(file, job, root);
            const QString& output = outputs.constFirst();
            // The tests that follow go from the strongest reason down: a name taken in this list,
            // then the resume records, then what is on disk. With --resume an existing output
            // without a record is therefore "replace", even without --overwrite.
            QString action = QStringLiteral("write");
            // A folder not there yet holds no outputs: its files are not looked up one by one.
            const QString folder = output.left(output.lastIndexOf(QLatin1Char('/')));
            auto known = folders.constFind(folder);
            if (known == folders.constEnd()) {
                struct stat st {};
                // One stat for each output folder, remembered in the hash, so thousands of files
                // going into one folder cost a single look at it.
                known = folders.insert(folder, ::stat(batch::bytesOfName(folder).constData(), &st) == 0);
            }
            struct stat st {};
            // lstat looks at the name itself, so a symbolic link whose target is gone still counts
            // as an existing output.
            const bool exists = *known && ::lstat(batch::bytesOfName(output).constData(), &st) == 0;
            bool taken = false;
            for (const QString& candidate : outputs)
                taken = taken || claimed.contains(candidate);
            if (taken)
                action = QStringLiteral("skip-taken");
            else if (manifests && manifests->isDone(output, file))
                action = QStringLiteral("skip-done");
            else if (manifests && !job.retryFailed && manifests->failedBefore(output, file))
                action = QStringLiteral("skip-failed");
            else if (exists && !job.replaceExisting && !job.resume)
                action = QStringLiteral("skip-exists");
            else if (exists)
                action = QStringLiteral("replace");
            // A file that is skipped for another reason, such as skip-done, claims its names as
            // well, because its output stands under one of them. A file that found a name taken
            // claims nothing.
            if (!taken)
                for (const QString& candidate : outputs)
                    claimed.insert(candidate);
            // The two actions that produce a file; every other one starts with "skip" and counts
            // as skipped, so writes and skips add up to the number of files.
            const bool writing = action == QLatin1String("write") || action == QLatin1String("replace");
            (writing ? writes : skips) += 1;
            if (json_) {
                QJsonObject object;
                object[QStringLiteral("input")] = file;
                object[QStringLiteral("output")] = output;
                object[QStringLiteral("action")] = action;
                text += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
            } else {
                text += batch::bytesOfName(file) + " -> " + batch::bytesOfName(output);
                if (!writing)
                    text += " (" + action.toLatin1() + ')';
                else if (action == QLatin1String("replace"))
                    text += " (replace)";
                text += '\n';
            }
            // Written out in blocks of about 64 KiB: few calls for a long list, without holding
            // all of its text in memory.
            if (text.size() > (1 << 16)) {
                std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
                text.clear();
            }
        }
        if (json_) {
            QJsonObject closing;
            closing[QStringLiteral("files")] = int(job.files.size());
            closing[QStringLiteral("write")] = writes;
            closing[QStringLiteral("skip")] = skips;
            closing[QStringLiteral("dry_run")] = true;
            text += QJsonDocument(closing).toJson(QJsonDocument::Compact) + '\n';
        }
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        std::fflush(stdout);
        // The summary goes to stderr, so stdout carries only the listing and can be piped on.
        printError(QStringLiteral("dry run: %1 files, %2 would be written, %3 skipped; nothing was written")
                       .arg(job.files.size())
                       .arg(writes)
                       .arg(skips));
    }

    std::vector<std::string> paths_, effects_;
    bool losslessJpeg_ = false;
    int effort_ = 7;
    // Empty means not given for those without a default here; makeJob and run then choose the
    // default or leave the feature out.
    std::string out_, resize_ = "none", resample_ = "bilinear", x_, y_, log_, jobs_, minSaving_, shard_, shards_;
    std::string filesFrom_, base_, suffix_;
    bool copyright_ = false, dirs_ = false, json_ = false, overwrite_ = false, resume_ = false;
    bool null_ = false, dryRun_ = false, keepDates_ = false, retryFailed_ = false;
    DesktopSettings settings_;
    // Empty when the run is not sharded. makeJob sets it; the filter in findFiles reads it through
    // this object.
    std::optional<batch::Shard> shard_choice_;
    QualityOptions qualityOptions_;
    EncoderOptions encoderOptions_;
    PhotoOptions photoOptions_;
    FormatOption formatOption_;
    // QCoreApplication keeps references to argc and argv and may use them as long as it exists, so
    // they are members that outlive the local application object in run. The 12 characters are the
    // 11 of the name and its closing zero, and argv_ ends with a null pointer as the convention
    // asks.
    int argc_ = 1;
    char program_[12] = "vistrel-cli";
    char* argv_[2] = {program_, nullptr};
};

} // namespace

// The class is local to this source file, so callers get it only through this function and the
// Command interface.
std::unique_ptr<Command> makeBatchCommand() {
    return std::make_unique<BatchCommand>();
}

} // namespace vistrel::cli
