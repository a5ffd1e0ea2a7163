#include "batch/batch_worker.h"

#include "core/bmp_reader.h"
#include "core/error.h"
#include "core/jpeg_codec.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/png_codec.h"
#include "core/safe_file.h"
#include "imaging/batch_effects.h"
#include "imaging/resize.h"

#include <QDir>
#include <QFileInfo>

#include <cfenv>
#include <cmath>
#include <exception>

namespace vistrel::batch {

QString errorLine(const QString& stage, const QString& path) {
    return QStringLiteral("[ERROR][") + stage + QLatin1Char(']') + path;
}

namespace {

// Nearest integer, ties to the even one (the default rounding of the floating-point unit).
int roundHalfEven(double value) {
    if (!(value > -2147483648.0 && value < 2147483647.0))
        return value > 0 ? 2147483647 : -2147483647 - 1;
    const double whole = std::floor(value);
    const double fraction = value - whole;
    double result = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        result = whole + 1.0;
    return int(result);
}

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

Picture decodeByKind(PictureKind kind, ByteView bytes, const DecodeLimits& limits, QString& stage) {
    switch (kind) {
    case PictureKind::Jpeg:
        stage = QString::fromLatin1(stages::kNotJpeg);
        return decodeJpeg(bytes, limits);
    case PictureKind::Png:
        stage = QString::fromLatin1(stages::kNotPng);
        return decodePng(bytes, limits);
    case PictureKind::Bmp:
        stage = QString::fromLatin1(stages::kNotBmp);
        return decodeBmp(bytes, limits);
    default:
        throw Error("File format is not supported.");
    }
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

QString outputPathFor(const QString& sourcePath, const QString& exportFolder, bool mirrorFolders) {
    const QFileInfo source(sourcePath);
    QString name = source.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    name += QLatin1String(".jpg");

    QString folder = exportFolder;
    if (mirrorFolders) {
        // The source's folder without its root: the drive on Windows, the leading "/" here.
        QString sourceFolder = QDir::fromNativeSeparators(source.absolutePath());
        const qsizetype colon = sourceFolder.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            sourceFolder.remove(0, colon + 1);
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

FileOutcome convertFile(const QString& path, const Job& job, const DecodeLimits& limits) {
    FileOutcome outcome;
    QString stage = QString::fromLatin1(stages::kUnsupported);
    try {
        Picture picture;
        {
            // Only pictures of the three kinds are read whole; anything else fails here.
            const PictureKind kind = sniffFile(path);
            if (!isLoadable(kind))
                throw Error("File format is not supported.");
            const Bytes bytes = readFile(path);
            picture = decodeByKind(sniffKind(bytes), bytes, limits, stage);
        }
        stage = QString::fromLatin1(stages::kNotBmp); // every picture is 24-bit already

        stage = QString::fromLatin1(stages::kResizing);
        if (const std::optional<Size> size =
                targetSize(job.resizeMode, picture.width(), picture.height(), job.x, job.y))
            resizeTo(picture, size->width, size->height);

        stage = QString::fromLatin1(stages::kEffects);
        for (const QString& entry : job.effects)
            applyBatchEffectEntry(picture, entry);

        stage = QString::fromLatin1(stages::kCopyright);
        if (job.copyright) {
            if (!job.stamp)
                throw Error("No text drawing for the copyright stamp");
            job.stamp(picture, job.copyrightText, job.copyrightPosition, job.autoColour);
        }
        // Batch files are baseline, so a size goal is searched on baseline sizes. The run keeps
        // one worker per processor busy, so an SSIM goal measures on this worker's thread alone.
        // A search hands over its encode at the chosen quality; a fixed quality is encoded here.
        ChosenEncode kept;
        const QualityChoice choice = chooseQuality(picture, job.quality, false, nullptr, 1, &kept);
        Bytes encoded = kept.baseline.empty() ? encodeJpeg(picture, JpegEncodeSettings{choice.quality, false})
                                              : std::move(kept.baseline);
        kept = ChosenEncode();
        picture = Picture(); // the encoded file is all that is needed from here on

        stage = QString::fromLatin1(stages::kSave);
        const QString output = outputPathFor(path, job.exportFolder, job.mirrorFolders);
        if (job.mirrorFolders) {
            const QString folder = QFileInfo(output).path();
            if (!QDir().mkpath(folder))
                throw Error("Cannot create folder");
        }
        writeFileAtomically(output, encoded);
        outcome.outputPath = output;
        outcome.outputBytes = std::int64_t(encoded.size());
        outcome.quality = choice.quality;
        outcome.goalMissed = !choice.reached;
    } catch (const std::exception&) {
        outcome.failedStage = stage;
        outcome.outputPath.clear();
        outcome.outputBytes = 0;
        outcome.quality = 0;
        outcome.goalMissed = false;
    }
    return outcome;
}

} // namespace vistrel::batch
