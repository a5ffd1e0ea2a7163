#pragma once
// The work on one file of a batch: read, decode, resize, effect entries, stamp, the quality
// (fixed, or searched on the final picture for a size or SSIM goal), baseline encode, write.
// Pure functions of their arguments, safe on any number of threads at once.
#include "batch/batch_job.h"
#include "core/decode_limit.h"

#include <QString>
#include <QStringList>

#include <atomic>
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

// The file a source file becomes. Without mirroring: the export folder and the file's name with
// its extension replaced by the format's (".jpg" for JPEG; appended when it has none). With mirroring the
// part of the file's folder below the searched root is put under the export folder, whatever
// characters it holds ("/col/trip:2010/a.png" below "/col" -> "trip:2010"); a file not below the
// root (or without one) has its whole folder put there, taken without its root ("/home/a/b" ->
// "home/a/b"). A suffix goes between the name and the extension after a "-" ("a-small.jpg").
// The folder is not created here.
QString outputPathFor(const QString& sourcePath, const QString& exportFolder, bool mirrorFolders,
                      const QString& searchRoot = {}, EncodeFormat format = EncodeFormat::Jpeg,
                      const QString& suffix = {});

// Whether the job chooses each file's format by its goal (and so names each output after it).
bool choosesFormatPerFile(const Job& job);

// The outputs the file may become under the job: its one output, or with a format chosen per
// file, one per format (JPEG, WebP, AVIF).
QStringList possibleOutputsFor(const QString& sourcePath, const Job& job, const QString& searchRoot = {});

class InputIdentities;
class ResumeManifests;

// What a worker gets besides the job: the searched folder its file was found in (see
// outputPathFor), the run's cancel flag (read by the codecs and the quality search; once it is
// true the file fails at "ABORTED BY USER"), and the run's inputs for the refusal of an output
// that is one of them.
struct FileContext {
    QString searchRoot;
    const std::atomic<bool>* cancel = nullptr;
    const InputIdentities* inputs = nullptr;
    ResumeManifests* manifests = nullptr; // the job's, when it resumes
};

struct FileOutcome {
    QString failedStage;       // empty on success
    QString reason;            // what went wrong, in the failure's own words (failure)
    std::int64_t inputBytes = 0; // the file's size, when it was read
    QString outputPath;        // the file written (success)
    std::int64_t outputBytes = 0;
    bool copied = false;       // the input was written unchanged (the job's minimum saving)
    bool repacked = false;     // the JPEG input was repacked into JPEG XL without loss
    bool skipped = false;      // an earlier run finished this output (resume): nothing was done
    QString earlierFailure;    // skipped because an earlier run failed it at this stage (resume)
    int quality = 0;           // the quality the file was encoded at (success), 1..100
    bool goalMissed = false;   // the job's size or SSIM goal was out of reach: `quality` is
                               // the nearest end (1 for a size, 100 for an SSIM)
    QStringList warnings;      // what the file met on the way (stages::kDamaged ...); it was
                               // converted all the same
    std::optional<double> ssim;  // the SSIM at `quality`, when a goal measured it
    std::optional<double> score; // the SSIMULACRA 2 score at `quality`, when a goal measured it
    std::int64_t milliseconds = 0; // the time the file took
};

// Converts one file of the job. Every failure is caught and named by the stage it happened in;
// nothing is written then, and an existing file of the output name is left whole (the new file
// is written beside it and renamed over it). With mirroring the output folder is created with
// all missing levels; without it a missing export folder fails the file at "UNABLE TO SAVE".
// A file that is not a regular file fails at "NOT A REGULAR FILE" without being opened for
// reading (a FIFO never holds a worker), a file that cannot be read at "UNABLE TO READ: <the
// system's reason>". The output is refused (as refusedOutput says) before it is written.
FileOutcome convertFile(const QString& path, const Job& job, const DecodeLimits& limits = {},
                        const FileContext& context = {});

} // namespace vistrel::batch
