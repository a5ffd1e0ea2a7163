#pragma once
// The work on one file of a batch: read, decode, resize, effect entries, stamp, the quality
// (fixed, or searched on the final picture for a size or SSIM goal), baseline encode, write.
// Pure functions of their arguments, safe on any number of threads at once.
#include "batch/batch_job.h"
#include "core/decode_limit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vistrel::batch {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The size a W x H picture gets in the mode with the targets X and Y; nothing for None.
// ToY and ToX drop the fraction (W * Y div H, H * X div W); Fit works in double precision and
// rounds to nearest, ties to even, and never enlarges. A side may come out 0 or negative for
// extreme pictures or targets: the resize then fails.
std::optional<Size> targetSize(ResizeMode mode, int width, int height, int x, int y);

// The JPEG file a source file becomes. Without mirroring: the export folder and the file's name
// with its extension replaced by ".jpg" (".jpg" appended when it has none). With mirroring the
// file's folder, taken without its root ("/home/a/b" -> "home/a/b"), is put under the export
// folder. The folder is not created here.
QString outputPathFor(const QString& sourcePath, const QString& exportFolder, bool mirrorFolders);

struct FileOutcome {
    QString failedStage;       // empty on success
    QString outputPath;        // the file written (success)
    std::int64_t outputBytes = 0;
    int quality = 0;           // the quality the file was encoded at (success), 1..100
    bool goalMissed = false;   // the job's size or SSIM goal was out of reach: `quality` is
                               // the nearest end (1 for a size, 100 for an SSIM)
    QStringList warnings;      // what the file met on the way (stages::kDamaged ...); it was
                               // converted all the same
};

// Converts one file of the job. Every failure is caught and named by the stage it happened in;
// nothing is written then, and an existing file of the output name is left whole (the new file
// is written beside it and renamed over it). With mirroring the output folder is created with
// all missing levels; without it a missing export folder fails the file at "UNABLE TO SAVE".
FileOutcome convertFile(const QString& path, const Job& job, const DecodeLimits& limits = {});

} // namespace vistrel::batch
