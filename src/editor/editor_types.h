#pragma once
// The values the editor model works with: pictures shared without copying, the source stream,
// the probe's parameters and figures, and what one piece of work hands back.
#include "core/bytes.h"
#include "core/cancel_token.h"
#include "core/difference_map.h"
#include "core/jpeg_codec.h"
#include "core/encode_format.h"
#include "core/photo_metadata.h"
#include "core/picture.h"
#include "core/quality_search.h"
#include "core/readout_texts.h"
#include "core/ssim.h"
#include "imaging/sharp_resize.h"
#include "exif/exif_state.h"
#include "imaging/font_record.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace vistrel {

// Pictures are immutable once shared: the input view, the output view, the clipboard and a
// running job may all hold the same pixels. A change makes a new picture.
using SharedPicture = std::shared_ptr<const Picture>;

inline SharedPicture share(Picture picture) { return std::make_shared<const Picture>(std::move(picture)); }

// The bytes of the last loaded file. A paste is kept as the size its BMP form has: nothing
// reads a pasted picture's stream but its size and whether there is one, so the bytes are
// never materialised (a 24 MP paste would otherwise hold another 72 MB).
struct SourceStream {
    Bytes bytes;        // the file's bytes; empty after a paste
    qint64 size = 0;    // bytes.size(), or the BMP size of the pasted picture
    bool empty() const { return size == 0; }
};

struct ProbeParams {
    int quality = 74;        // slider position 0..100 (0 encodes as 1)
    JpegEncoding encoding = true; // the editor's encoder settings when the probe was asked for
    bool differenceMap = false; // also make the difference map of the output
    MetaKeep keep = MetaKeep::All; // the "meta" setting: what outputs keep of the metadata
    bool toSrgb = false;        // a load converts the pixels to sRGB (the "srgb" setting)
    bool bestSubsampling = false; // "Fit to size" searches every subsampling ("bestsubsampling")
    Resample resample = Resample::Bilinear; // how Resize resamples (the "sharp" setting)
    EncodeFormat format = EncodeFormat::Jpeg; // the output's format (the "fmt" setting)
    bool bestFormat = false; // "Fit to size" chooses the format as well ("fitbest")
    bool scoreMap = false;   // the map shows where the perceptual score is lost ("scoremap")
    EncodeEffort effort;     // how hard WebP, AVIF and JPEG XL work ("avifspeed", "jxleffort")
};

// The two tokens a request's work runs under. `change` covers what the request changes (a
// load, an effect, a resize): only stopping the model cancels it, so a newer request never throws
// a change away. `probe` covers the probe that ends the request: a newer request that ends in a
// probe cancels it, since that probe would only be replaced.
struct JobTokens {
    CancelToken change;
    CancelToken probe;
};

// The readouts of one compression probe.
struct ProbeFigures {
    int quality = 0;
    int inputKb = 0;
    int outputKb = 0;
    SizeColour colour = SizeColour::Lime;
    std::optional<QString> ratioText; // nothing: keep the previous ratio text
    QString differenceText;
    std::optional<double> ssim;       // of the output against the input view
    bool ssimPending = false;         // the SSIM is still being measured (EditorModel::ssimMeasured)
    std::optional<double> score;      // SSIMULACRA 2 of the output against the input view
    bool scorePending = false;        // the score is still being measured (EditorModel::scoreMeasured)
};

using SharedBytes = std::shared_ptr<const Bytes>;

// The heat map of where the output differs from the input view, with its full scale.
using SharedDifferenceMap = std::shared_ptr<const DifferenceMap>;

struct ProbeOutcome {
    SharedBytes jpeg;
    SharedMetadata metadata; // what the JPEG carries beside its pixels
    SharedPicture decoded; // the output JPEG decompressed; null when that failed
    ProbeFigures figures;
    // What the probe measured of the SSIM when it left the rest for later (figures.ssimPending).
    std::shared_ptr<const SsimProgress> ssimLeft;
};

// The SSIM or the score of one output, measured after its probe was shown.
struct MeasuredSsim {
    SharedPicture inputView;    // the pictures it compares
    SharedPicture output;
    std::optional<double> ssim; // nothing when it could not be measured
    bool isScore = false;        // the figure is the score, not the SSIM
    std::optional<double> score; // with isScore: nothing when it could not be measured
};

// The pictures a job starts from; taken on the main thread when the job starts.
struct EditorSnapshot {
    SharedPicture working;
    SharedPicture inputView; // the picture shown in the input pane
    int inputKb = 0;
    QString workingCopyPath;
    SharedBytes outputJpeg;  // the last probe's JPEG; null before the first
    SharedPicture output;    // the last probe's JPEG decompressed; null when that failed
    SharedMetadata metadata; // the loaded file's metadata; null after a paste
    SharedMetadata outputMetadata; // what the last probe's JPEG carries
};

// The formats the output can be written in: the JPEG's bytes as they are, or decompressed.
enum class OutputFormat { Jpeg, Bmp, Png };

// What a job hands back to the main thread. Only the fields that are set change the model.
struct JobOutcome {
    std::optional<SourceStream> source;
    std::optional<SharedPicture> working;
    std::optional<SharedPicture> inputView;
    std::optional<QString> titlePath;  // a load's full path, for the window caption
    std::optional<ProbeOutcome> probe;
    bool probeSuperseded = false;      // a newer request made this job's probe pointless
    std::optional<StampFont> stampFont; // the stamping font after a stamp (its colour may change)
    // A load's EXIF step: set once the file was read, before its kind is examined, so a
    // rejected file's EXIF state is shown too.
    std::optional<exif::ExifState> exif;
    // A load's metadata (null for a paste) and what the user is told about the loaded picture.
    std::optional<SharedMetadata> metadata;
    QStringList notices;
    // The difference map of the output, when one was asked for (null when it could not be made).
    std::optional<SharedDifferenceMap> differenceMap;
    // Fit to size: the quality the search chose (the probe ran at it).
    std::optional<QualityChoice> qualityChoice;
    std::optional<EncodeFormat> chosenFormat; // the format a fit to size chose, when it chose one
    std::optional<MeasuredSsim> measuredSsim; // a probe's SSIM finished after the probe
    QString error;                     // empty: the job succeeded
    bool failed() const { return !error.isEmpty(); }
};

} // namespace vistrel
