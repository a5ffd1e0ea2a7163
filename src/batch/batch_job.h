#pragma once
// One batch job as plain values, captured when a run starts: the files, where their JPEG files
// go, and what happens to every picture on the way (resize, effect entries, stamp, quality rule).
#include "batch/quality_rule.h"
#include "core/jpeg_codec.h"
#include "core/encode_format.h"
#include "core/photo_metadata.h"
#include "core/picture.h"
#include "imaging/sharp_resize.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vistrel::batch {

// How a picture is resized; the numbers are the ones the batch window's controls map to.
enum class ResizeMode {
    None = 0,  // "Enable resize" unchecked
    Exact = 1, // "Keep aspect ratio" unchecked: X x Y
    ToY = 2,   // "Aspect ratio to Y": the height becomes Y
    ToX = 3,   // "Aspect ratio to X": the width becomes X
    Fit = 4,   // "Limit max side size": fit into X x Y, never enlarged
};

// Draws the copyright stamp once on a picture with the given text, position (1 upper left,
// 2 lower left) and automatic-colour choice; the front end supplies the font record and the
// drawing. Called on worker threads, several at once. Throws on failure.
using StampFunction =
    std::function<void(Picture& picture, const QString& text, int position, bool autoColour)>;

struct Job {
    QStringList files;          // full paths, in run order (names as file_names.h keeps them)
    bool mirrorFolders = false; // recreate each file's folder path under the export folder
    // The folders the files were found in: with mirroring, a file's folder is recreated as the
    // part of its path below the first of these that holds it. A file below none of them has
    // its whole folder path recreated (without the root).
    QStringList searchRoots;
    // Whether an output file that exists before the run is replaced. Never replaced, whatever
    // this says: a file that is one of the job's inputs, and a file written earlier in the run.
    bool replaceExisting = true;
    // 1..99: a JPEG input whose output would not be at least this many percent smaller than the
    // input is written unchanged instead (a copy of its bytes); 0: never.
    int minSaving = 0;
    // Skips files whose outputs an earlier run finished and records those this run finishes, in
    // manifests beside the outputs (resume_manifest.h) named manifestName ("" the default). An
    // existing output that no manifest vouches for is replaced (it is left over from a run that
    // was stopped), but never an input.
    bool resume = false;
    QString manifestName;
    // With resume: files an earlier run recorded as failed (their source unchanged since) are
    // skipped, their error lines logged again but not counted as new failures, unless this is set.
    bool retryFailed = false;
    // Outputs get the modification and access times of their inputs.
    bool keepDates = false;
    // Put between an output's name and its extension as "-" + suffix ("a.png" -> "a-small.jpg");
    // empty: no suffix. Lets outputs be written beside their originals.
    QString suffix;
    QualityRule quality = 76;   // a fixed quality 0..100 (0 encodes as 1) or a size / SSIM goal
    JpegEncoding encoding = false; // how the JPEG files are written: baseline 4:2:0 unless asked
    ResizeMode resizeMode = ResizeMode::None;
    Resample resample = Resample::Bilinear; // how a resize resamples
    int x = 1280;
    int y = 1024;
    QStringList effects; // effect entries ("Contrast|40", "Rotate 90CW"), first applied first
    bool copyright = false;
    QString copyrightText;
    int copyrightPosition = 1;
    bool autoColour = false;
    StampFunction stamp; // required when copyright is set
    QString exportFolder;
    MetaKeep keep = MetaKeep::All; // what the outputs keep of each photo's metadata
    bool toSrgb = false;           // convert pixels from the embedded profile to sRGB
    // The outputs' format, which names their extension.
    EncodeFormat format = EncodeFormat::Jpeg;
    // Each file's format is chosen by the quality rule's goal instead, among JPEG, WebP and AVIF
    // (best_format.h): for a size, the file within it closest to the picture; for an SSIM, the
    // smallest that reaches it. Each output is named by its own format. Needs a goal; a fixed
    // quality writes `format`.
    bool bestFormat = false;
    // With `format` JPEG XL: a JPEG input is repacked without loss (its coefficients recoded and
    // the data that rebuilds its very bytes kept) instead of being decoded and encoded again,
    // when nothing is to change in it (no resize, effect or stamp, all metadata kept, no sRGB
    // conversion). Other inputs, and a JPEG the library cannot repack, are encoded as usual.
    bool losslessJpeg = false;
    int jxlEffort = 7; // how hard the JPEG XL encoder works, 1..9
};

// The stage a file is in when it fails; an error line names it.
namespace stages {
inline constexpr char kFileNotFound[] = "FILE NOT FOUND";
inline constexpr char kUnsupported[] = "UNSUPPORTED FILE TYPE!";
inline constexpr char kNotJpeg[] = "NOT JPG!";
inline constexpr char kNotPng[] = "NOT PNG!";
inline constexpr char kNotBmp[] = "NOT BMP!";
inline constexpr char kNotWebp[] = "NOT WEBP!";
inline constexpr char kNotAvif[] = "NOT AVIF!";
inline constexpr char kNotHeif[] = "NOT HEIF!";
inline constexpr char kNotJxl[] = "NOT JXL!";
inline constexpr char kNotTiff[] = "NOT TIFF!";
inline constexpr char kNotGif[] = "NOT GIF!";
inline constexpr char kResizing[] = "RESIZING";
inline constexpr char kEffects[] = "ASSIGNING FAILED";
inline constexpr char kCopyright[] = "UNABLE INSERT COPYRIGHT";
inline constexpr char kSave[] = "UNABLE TO SAVE";
// Warnings: the file was converted, but the user should know.
inline constexpr char kDamaged[] = "DAMAGED PICTURE DATA";
inline constexpr char kExifDropped[] = "EXIF DATA DAMAGED, NOT COPIED";
// Failures found before the picture is read; kUnableToRead is followed by ": " and the system's
// reason ("UNABLE TO READ: Permission denied").
inline constexpr char kNotRegular[] = "NOT A REGULAR FILE";
inline constexpr char kUnableToRead[] = "UNABLE TO READ";
// Outputs the run refuses to write.
inline constexpr char kOutputIsInput[] = "OUTPUT WOULD REPLACE AN INPUT";
inline constexpr char kOutputTaken[] = "OUTPUT NAME USED BY AN EARLIER FILE";
inline constexpr char kOutputExists[] = "OUTPUT EXISTS";
// A file whose work was stopped by the user's cancel.
inline constexpr char kCancelled[] = "ABORTED BY USER";
} // namespace stages

// "[ERROR][" + stage + "]" + path.
QString errorLine(const QString& stage, const QString& path);
// "[WARNING][" + what + "]" + path.
QString warningLine(const QString& what, const QString& path);

} // namespace vistrel::batch
