#include "batch/batch_worker.h"
#include "core/format_registry.h"

#include "batch/file_names.h"
#include "batch/output_file.h"
#include "batch/resume_manifest.h"
#include "core/encode_goal.h"
#include "core/bmp_reader.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/jxl_codec.h"
#include "core/picture_file.h"
#include "core/photo_load.h"
#include "core/picture_kind.h"
#include "core/png_codec.h"
#include "core/safe_file.h"
#include "imaging/batch_effects.h"
#include "imaging/resize.h"

#include <QDir>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel::batch {

QString errorLine(const QString& stage, const QString& path) {
    return QStringLiteral("[ERROR][") + stage + QLatin1Char(']') + withControlsEscaped(path);
}

QString warningLine(const QString& what, const QString& path) {
    return QStringLiteral("[WARNING][") + what + QLatin1Char(']') + withControlsEscaped(path);
}

namespace {

// Nearest integer, ties to the even one (the default rounding of the floating-point unit).
int roundHalfEven(double value) {
    // Converting a double outside int's range is undefined, so such values are clamped first. The
    // negated test also catches NaN, which gives the lowest int.
    if (!(value > -2147483648.0 && value < 2147483647.0))
        return value > 0 ? 2147483647 : -2147483647 - 1;
    const double whole = std::floor(value);
    const double fraction = value - whole;
    double result = whole;
    // 2.5 has the even whole 2 and stays 2; 3.5 has the odd whole 3 and becomes 4.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        result = whole + 1.0;
    return int(result);
}

// First the box is cut to the picture's own size, which rules out enlarging; then the side that
// limits more is kept and the other follows the proportions. 4000 x 3000 into 1280 x 1024 gives t
// = 3000 / 3.125 = 960, below 1024, so 1280 x 960. 1200 x 1000 into 1000 x 500 gives t = 833.3,
// above 500, so the width becomes 1200 / 2 = 600.
Size fitSize(int width, int height, int x, int y) {
    const double w = width;
    const double h = height;
    double xb = x;
    double yb = y;
    if (yb >= h)
        yb = h;
    if (xb >= w)
        xb = w;
    if (width >= height) {
        const double t = h / (w / xb);
        if (t < yb)
            yb = t;
        else
            xb = w / (h / yb);
    } else {
        const double u = w / (h / yb);
        if (u < xb)
            xb = u;
        else
            yb = h / (w / xb);
    }
    return {roundHalfEven(xb), roundHalfEven(yb)};
}

// The stage a decode of the kind fails in.
const char* decodeStage(PictureKind kind) {
    switch (kind) {
    case PictureKind::Jpeg:
        return stages::kNotJpeg;
    case PictureKind::Png:
        return stages::kNotPng;
    case PictureKind::Bmp:
        return stages::kNotBmp;
    case PictureKind::Webp:
        return stages::kNotWebp;
    case PictureKind::Avif:
        return stages::kNotAvif;
    case PictureKind::Heif:
        return stages::kNotHeif;
    case PictureKind::Jxl:
        return stages::kNotJxl;
    case PictureKind::TiffLittleEndian:
    case PictureKind::TiffBigEndian:
        return stages::kNotTiff;
    case PictureKind::Gif:
        return stages::kNotGif;
    default:
        throw Error("File format is not supported.");
    }
}

QString unableToRead(const QString& reason) {
    return QLatin1String(stages::kUnableToRead) + QStringLiteral(": ") + reason;
}

// The reason part of a file error ("Cannot read file \"...\". Input/output error").
QString reasonOf(const char* message) {
    const QString text = QString::fromUtf8(message);
    const qsizetype end = text.lastIndexOf(QStringLiteral("\". "));
    return end < 0 ? text : text.mid(end + 3);
}

// The source file's bytes, opened and read once. It is first opened without being read (which
// never waits, whatever the file is) to see what it is; only a regular file is then read, by the
// editor's own read, which opens without blocking and checks again that it has a regular file.
Bytes readSource(const QString& path, QString& stage) {
    const int fd = ::open(bytesOfName(path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        stage = error == ENOENT ? QString::fromLatin1(stages::kFileNotFound) : unableToRead(systemReason(error));
        throw Error(systemReason(error).toStdString());
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        stage = unableToRead(systemReason(errno));
        throw Error(stage.toStdString());
    }
    if (!S_ISREG(st.st_mode)) {
        stage = QString::fromLatin1(stages::kNotRegular);
        throw Error("It is not a regular file.");
    }
    try {
        return readFile(QStringLiteral("/proc/self/fd/%1").arg(fd));
    } catch (const Error& e) {
        stage = unableToRead(reasonOf(e.what()));
        throw;
    }
}

// How the job writes the file's output.
OutputWrite outputWriteFor(const Job& job, const FileContext& context, const QString& path) {
    OutputWrite how;
    how.exportFolder = job.exportFolder;
    how.createFolders = job.mirrorFolders;
    how.replaceExisting = job.replaceExisting || job.resume;
    how.inputs = context.inputs;
    if (job.keepDates)
        how.datesFrom = path;
    return how;
}

} // namespace

std::optional<Size> targetSize(ResizeMode mode, int width, int height, int x, int y) {
    switch (mode) {
    case ResizeMode::None:
        return std::nullopt;
    case ResizeMode::Exact:
        return Size{x, y};
    case ResizeMode::ToY:
        return Size{widthForHeight(y, width, height), y};
    case ResizeMode::ToX:
        return Size{x, heightForWidth(x, width, height)};
    case ResizeMode::Fit:
        return fitSize(width, height, x, y);
    }
    return std::nullopt;
}

QString outputPathFor(const QString& sourcePath, const QString& exportFolder, bool mirrorFolders,
                      const QString& searchRoot, EncodeFormat format, const QString& suffix) {
    QString source = QDir::fromNativeSeparators(sourcePath);
    if (!QDir::isAbsolutePath(source))
        source = QDir::currentPath() + QLatin1Char('/') + source;
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    QString name = source.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    if (!suffix.isEmpty())
        name += QLatin1Char('-') + suffix;
    name += QLatin1String(encodeFormatExtension(format));

    QString folder = exportFolder;
    if (mirrorFolders) {
        // The part below the searched root, or else the whole folder without its root (the
        // leading "/" here, the drive on Windows).
        QString sourceFolder = source.left(slash);
        QString root = QDir::fromNativeSeparators(searchRoot);
        while (root.endsWith(QLatin1Char('/')))
            root.chop(1);
        if (!searchRoot.isEmpty() && (sourceFolder == root || sourceFolder.startsWith(root + QLatin1Char('/')))) {
            sourceFolder.remove(0, root.size());
        } else {
#if defined(Q_OS_WIN)
            if (sourceFolder.size() >= 2 && sourceFolder[1] == QLatin1Char(':'))
                sourceFolder.remove(0, 2);
#endif
        }
        while (sourceFolder.startsWith(QLatin1Char('/')))
            sourceFolder.remove(0, 1);
        if (!sourceFolder.isEmpty()) {
            if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
                folder += QLatin1Char('/');
            folder += sourceFolder;
        }
    }
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QLatin1Char('/');
    return folder + name;
}

bool choosesFormatPerFile(const Job& job) {
    return job.bestFormat && job.quality.searched();
}

QStringList possibleOutputsFor(const QString& sourcePath, const Job& job, const QString& searchRoot) {
    if (!choosesFormatPerFile(job))
        return {outputPathFor(sourcePath, job.exportFolder, job.mirrorFolders, searchRoot, job.format, job.suffix)};
    QStringList outputs;
    for (const OutputFormatInfo& format : outputFormats())
        outputs << outputPathFor(sourcePath, job.exportFolder, job.mirrorFolders, searchRoot, format.format, job.suffix);
    return outputs;
}

FileOutcome convertFile(const QString& path, const Job& job, const DecodeLimits& limits,
                        const FileContext& context) {
    const auto begin = std::chrono::steady_clock::now();
    const std::atomic<bool>* cancel = context.cancel;
    FileOutcome outcome;
    QString stage = QString::fromLatin1(stages::kUnsupported);
    try {
        throwIfCancelled(cancel);
        if (context.manifests) {
            for (const QString& output : possibleOutputsFor(path, job, context.searchRoot)) {
                std::int64_t bytes = 0;
                if (context.manifests->isDone(output, path, &bytes)) {
                    outcome.skipped = true;
                    outcome.outputPath = output;
                    outcome.outputBytes = bytes;
                    return outcome;
                }
            }
            if (!job.retryFailed) {
                const QString key = possibleOutputsFor(path, job, context.searchRoot).constFirst();
                if (const std::optional<QString> stage = context.manifests->failedBefore(key, path)) {
                    outcome.skipped = true;
                    outcome.earlierFailure = *stage;
                    return outcome;
                }
            }
        }
        Picture picture;
        PhotoMetadata metadata;
        Bytes original; // kept only when it may be written unchanged
        Bytes repacked; // the JPEG input repacked into JPEG XL without loss
        // Writes the output file of the format as writeOutput says (named, refused or written),
        // recorded for a resume.
        const auto writeEncoded = [&](EncodeFormat format, const Bytes& encoded) {
            stage = QString::fromLatin1(stages::kSave);
            const QString output =
                outputPathFor(path, job.exportFolder, job.mirrorFolders, context.searchRoot, format, job.suffix);
            throwIfCancelled(cancel);
            const QString refusal = writeOutput(output, encoded, outputWriteFor(job, context, path));
            if (!refusal.isEmpty()) {
                stage = refusal;
                throw Error(("Not written: " + output).toStdString());
            }
            outcome.outputPath = output;
            outcome.outputBytes = std::int64_t(encoded.size());
            if (context.manifests)
                context.manifests->record(output, path, outcome.outputBytes);
        };
        // The resize's target, from the upright picture's full size. With "sharp reduction" a
        // JPEG file is decoded by the library's DCT scaling at the smallest scale not below
        // twice the target (much less work), and the filter reduces it the rest of the way.
        std::optional<Size> target;
        bool targetKnown = false;
        {
            // Opened, sniffed and read once; only pictures of the loadable kinds are decoded.
            Bytes bytes = readSource(path, stage);
            outcome.inputBytes = std::int64_t(bytes.size());
            stage = QString::fromLatin1(stages::kUnsupported);
            const PictureKind kind = sniffKind(bytes);
            if (!isLoadable(kind))
                throw Error("File format is not supported.");
            stage = QString::fromLatin1(decodeStage(kind));
            // The input may stand in for its output only when the output would show the same
            // picture with the same metadata: nothing drawn on it, nothing of it left out.
            const bool sameContent = job.effects.isEmpty() && !job.copyright && job.keep == MetaKeep::All &&
                                     !job.toSrgb;
            if (job.losslessJpeg && kind == PictureKind::Jpeg && job.format == EncodeFormat::Jxl &&
                !choosesFormatPerFile(job) && sameContent && job.resizeMode == ResizeMode::None) {
                try {
                    repacked = repackJpegAsJxl(bytes, job.jxlEffort, cancel);
                } catch (const Cancelled&) {
                    throw;
                } catch (const Error&) {
                    // Arithmetic coding, say: this JPEG is decoded and encoded as any picture.
                }
            }
            if (!repacked.empty()) {
                // Nothing of the picture is needed: the repacked file is the output.
                outcome.repacked = true;
                writeEncoded(EncodeFormat::Jxl, repacked);
                outcome.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - begin)
                                           .count();
                return outcome;
            }
            LoadOptions options;
            options.limits = limits;
            options.toSrgb = job.toSrgb;
            options.cancel = cancel;
            if (job.resample == Resample::Sharp && job.resizeMode != ResizeMode::None)
                options.jpegScale = [&](int width, int height) {
                    target = targetSize(job.resizeMode, width, height, job.x, job.y);
                    targetKnown = true;
                    return target && target->width > 0 && target->height > 0
                               ? jpegScaleFor(width, height, target->width, target->height)
                               : 8;
                };
            LoadedPhoto loaded = loadPhoto(bytes, options);
            if (loaded.damaged)
                outcome.warnings << QString::fromLatin1(stages::kDamaged);
            if (loaded.exifDropped)
                outcome.warnings << QString::fromLatin1(stages::kExifDropped);
            picture = std::move(loaded.picture);
            metadata = std::move(loaded.metadata);
            if (job.minSaving > 0 && kind == PictureKind::Jpeg && sameContent && job.format == EncodeFormat::Jpeg &&
                !choosesFormatPerFile(job))
                original = std::move(bytes);
        }
        stage = QString::fromLatin1(stages::kNotBmp); // every picture is 24-bit already
        throwIfCancelled(cancel);

        stage = QString::fromLatin1(stages::kResizing);
        if (!targetKnown)
            target = targetSize(job.resizeMode, picture.width(), picture.height(), job.x, job.y);
        if (target) {
            // One worker per processor is busy already: the sharp resample stays on this thread.
            resizeWith(picture, target->width, target->height, job.resample, 1, cancel);
            original.clear(); // a resized output is never the input's copy
        }
        throwIfCancelled(cancel);

        stage = QString::fromLatin1(stages::kEffects);
        for (const QString& entry : job.effects) {
            applyBatchEffectEntry(picture, entry);
            throwIfCancelled(cancel);
        }

        stage = QString::fromLatin1(stages::kCopyright);
        if (job.copyright) {
            if (!job.stamp)
                throw Error("No text drawing for the copyright stamp");
            job.stamp(picture, job.copyrightText, job.copyrightPosition, job.autoColour);
        }
        // The output keeps the metadata the job asks for; a size goal counts it. The run keeps one
        // worker per processor busy, so the measures and the AV1 encoder get this thread alone.
        const PhotoMetadata written = metadataForOutput(metadata, job.keep, picture.width(), picture.height());
        GoalRequest request;
        request.goal = job.quality;
        request.format = job.format;
        request.bestFormat = choosesFormatPerFile(job);
        request.jpeg = job.encoding;
        request.effort = EncodeEffort{4, 6, 1};
        request.effort.jxlEffort = job.jxlEffort;
        request.metadata = &written;
        request.threads = 1;
        GoalEncode found = encodeForGoal(picture, request, cancel);
        const QualityChoice choice = found.choice;
        const EncodeFormat format = found.format;
        Bytes encoded = std::move(found.file);
        found = GoalEncode();
        picture = Picture(); // the encoded file is all that is needed from here on
        if (!original.empty() &&
            std::int64_t(encoded.size()) * 100 > std::int64_t(original.size()) * (100 - job.minSaving)) {
            encoded = std::move(original);
            outcome.copied = true;
        }

        writeEncoded(format, encoded);
        if (!outcome.copied) {
            outcome.quality = choice.quality;
            outcome.goalMissed = !choice.reached;
            if (job.quality.goal == EncodeGoal::Goal::MinSsim)
                outcome.ssim = choice.ssim;
            if (job.quality.goal == EncodeGoal::Goal::MinScore)
                outcome.score = choice.score;
        }
    } catch (const Cancelled&) {
        outcome.failedStage = QString::fromLatin1(stages::kCancelled);
        outcome.reason = outcome.failedStage;
    } catch (const Error& e) {
        // A write the system refused says why after its stage ("UNABLE TO SAVE: No space left on
        // device"), as a read it refused does.
        outcome.failedStage = stage;
        if (stage == QLatin1String(stages::kSave) && !e.reason().empty())
            outcome.failedStage += QStringLiteral(": ") + QString::fromStdString(e.reason());
        outcome.reason = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        outcome.failedStage = stage;
        outcome.reason = QString::fromUtf8(e.what());
    }
    // A failure is kept for the next resumed run, which skips the file while it is unchanged. A
    // file stopped by the cancel or gone from its folder is not: it is tried again.
    if (context.manifests && !outcome.failedStage.isEmpty() && outcome.failedStage != QLatin1String(stages::kCancelled) &&
        outcome.failedStage != QLatin1String(stages::kFileNotFound))
        context.manifests->recordFailure(possibleOutputsFor(path, job, context.searchRoot).constFirst(), path,
                                         outcome.failedStage);
    if (!outcome.failedStage.isEmpty()) {
        outcome.outputPath.clear();
        outcome.outputBytes = 0;
        outcome.quality = 0;
        outcome.goalMissed = false;
        outcome.copied = false;
        outcome.ssim.reset();
        outcome.score.reset();
    }
    outcome.milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    return outcome;
}

} // namespace vistrel::batch
