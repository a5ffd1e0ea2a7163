#pragma once
// "Encode this picture for this goal": the one place that decides which format and which
// quality a picture is written with, for the editor, the batch, the command line and the graph
// alike. A goal is a fixed quality, a size the whole file must fit, or a look to reach; a search
// may also try every chroma subsampling (JPEG) and every output format, and keep the best. The
// result is the chosen file with its figures as numbers; the callers make the texts.
#include "core/bytes.h"
#include "core/encode_format.h"
#include "core/jpeg_codec.h"
#include "core/look_measure.h"
#include "core/photo_metadata.h"
#include "core/picture.h"
#include "core/quality_search.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace vistrel {

struct EncodeGoal {
    enum class Goal {
        Fixed,    // `quality`
        MaxBytes, // the largest quality whose whole file is at most `maxBytes`
        MinSsim,  // the smallest quality whose file reaches an SSIM of `minSsim`
        MinScore, // the smallest quality whose file reaches a SSIMULACRA 2 score of `minScore`
    };

    // A fixed quality (0..100; 0 encodes as 1). Not explicit: a bare quality is a fixed goal.
    EncodeGoal(int fixedQuality = 76) : quality(fixedQuality) {}
    static EncodeGoal largestWithin(std::int64_t maxBytes);
    static EncodeGoal smallestReaching(double minSsim);
    static EncodeGoal smallestReachingScore(double minScore);

    Goal goal = Goal::Fixed;
    int quality = 76;
    std::int64_t maxBytes = 0;
    double minSsim = 0;
    double minScore = 0;
    // A searched JPEG goal tries each chroma subsampling and keeps the best file (see
    // largestQualityWithinAnySubsampling); a fixed quality keeps the encoder's subsampling.
    bool bestSubsampling = false;

    bool searched() const { return goal != Goal::Fixed; }
    // The look a look goal asks for; nothing for the other goals.
    std::optional<LookTarget> look() const;
};

struct GoalRequest {
    EncodeGoal goal;
    EncodeFormat format = EncodeFormat::Jpeg;
    // A searched goal tries every output format (format_registry.h) and keeps the best: for a
    // size, of the files that fit the one that looks closest to the picture (SSIM), else the
    // smallest; for a look, of the files that reach it the smallest, else the best-looking.
    // Ties go to the earlier format of the table.
    bool bestFormat = false;
    JpegEncoding jpeg = true; // how JPEG files are written (its subsampling unless a search picks one)
    EncodeEffort effort;  // how hard WebP and AVIF work
    const PhotoMetadata* metadata = nullptr; // what the file carries; a size goal counts it
    int threads = 0;      // threads for the measures (0: the usable processors; a batch worker, 1)
    bool keepDecoded = false; // the result holds the chosen file decoded (a probe shows it)
};

struct GoalEncode {
    EncodeFormat format = EncodeFormat::Jpeg; // the format written (the request's unless bestFormat)
    QualityChoice choice; // quality, goal reached, encodes, subsampling; bytes: the file's size
    Bytes file;           // the whole output file, metadata included
    Picture decoded;      // the file decoded, when asked for or measured; else empty
    // For JPEG, a sequential file without metadata of the same pixels, when the search made one:
    // it decodes faster than a progressive file.
    Bytes sequential;
    // The SSIM and the score of `decoded` against the picture, when the goal measured them.
    std::optional<double> ssim;
    std::optional<double> score;
};

// Encodes `picture` for the request's goal. A size goal's file, metadata included, fits when any
// quality's does; otherwise quality 1 (not reached). A look goal's smallest quality that reaches
// it; otherwise quality 100 (not reached). Throws Cancelled, Error (an encoder's refusal).
GoalEncode encodeForGoal(const Picture& picture, const GoalRequest& request, const std::atomic<bool>* cancel = nullptr);

} // namespace vistrel
