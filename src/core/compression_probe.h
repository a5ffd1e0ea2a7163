#pragma once
// The compression probe: encode the working picture as JPEG, decode it for the output view,
// and build the readouts. Pure computation; the editor shows the result.
#include "core/bytes.h"
#include "core/encode_goal.h"
#include "core/photo_metadata.h"
#include "core/picture.h"
#include "core/quality_search.h"
#include "core/readout_texts.h"
#include "core/ssim.h"

#include <QLocale>
#include <QString>

#include <atomic>
#include <exception>
#include <optional>

namespace vistrel {

// When a probe measures its SSIM. Now: the probe returns with the figure. Later: the probe
// measures it only on processors the decode leaves idle, and returns as soon as the other
// readouts are there, so the SSIM never makes the rest wait; what it did not measure is left in
// ProbeResult::ssimLeft for the caller to finish (measureLeftSsim).
enum class ProbeSsim { Now, Later };

struct ProbeResult {
    Bytes jpeg;                           // the output JPEG, complete file bytes
    Picture decoded;                      // the output JPEG decoded; empty when decoding failed
    int outputKb = 0;                     // jpeg.size() / 1024
    SizeColour colour = SizeColour::Lime; // of the output size display
    std::optional<QString> ratioText;     // nothing when either size is 0: keep the old text
    QString differenceText;               // the readout, or "N/A" on any failure
    std::optional<double> ssim;           // SSIM of the output against inputView; nothing on
                                          // any failure, and while it is left for later
    std::optional<SsimProgress> ssimLeft; // ProbeSsim::Later: the SSIM is still to finish
};

// The SSIM a ProbeSsim::Later probe left: inputView against the output decoded (`result.decoded`
// or the same pixels shared elsewhere), on every processor the process may use, taking over the
// strips the probe measured. Throws like structuralSimilarity.
double measureLeftSsim(const Picture& inputView, const Picture& decoded, const SsimProgress& left,
                       const std::atomic<bool>* cancel = nullptr);

// Encodes working at quality (0 encodes as 1) with `encoding`; decodes the result
// once (it is both the output view and the picture compared with inputView); computes the
// size, colour, ratio text, visual difference text and SSIM. inputKb is the input size display.
// An encoder failure throws Error; a failure while building the difference gives "N/A".
// The output carries the metadata given (see JpegEncodeSettings), and its size counts it.
// The caller runs trimMemory() afterwards. When cancel is given and becomes true, the probe
// stops at its next step with Cancelled (a newer request makes this result pointless).
ProbeResult runCompressionProbe(const Picture& working, const Picture& inputView, int quality,
                                const JpegEncoding& encoding, int inputKb, const QLocale& locale,
                                const std::atomic<bool>* cancel = nullptr, const PhotoMetadata* metadata = nullptr,
                                ProbeSsim ssim = ProbeSsim::Now);

// The same probe for the encode a quality search with this encoding settled on (see
// ChosenEncode): nothing is encoded again. A progressive output is encoded.output, or the
// lossless rewrite of encoded.baseline when the search kept none (the SSIM search works on
// baseline files); a baseline output is encoded.baseline (see outputOf). A decoded picture the search kept is used instead of
// decoding once more. When the caller knows the SSIM of that picture against inputView (the
// search measured it against the same picture), knownSsim saves measuring it again. The
// search encodes without metadata; `metadata` is put into the files here (insertJpegMetadata).
ProbeResult runCompressionProbe(ChosenEncode encoded, const JpegEncoding& encoding, const Picture& inputView, int inputKb,
                                const QLocale& locale, const std::atomic<bool>* cancel = nullptr,
                                std::optional<double> knownSsim = std::nullopt,
                                const PhotoMetadata* metadata = nullptr, ProbeSsim ssim = ProbeSsim::Now);

// The probe of the file a goal chose (encode_goal.h): nothing is encoded again, and the decoded
// picture the goal kept (or a JPEG's sequential twin, decoded instead of the progressive file)
// saves decoding the output itself. When the caller knows that inputView is the very picture
// the goal encoded, knownSsim (encoded.ssim) saves measuring the SSIM again. A decode failure
// costs the difference and SSIM readouts. Throws Cancelled.
ProbeResult probeOfEncode(GoalEncode encoded, const Picture& inputView, int inputKb, const QLocale& locale,
                          const std::atomic<bool>* cancel = nullptr, std::optional<double> knownSsim = std::nullopt,
                          ProbeSsim ssim = ProbeSsim::Now);

// The readouts of a probe whose output file (result.jpeg, whatever its format) and its decoded
// picture (result.decoded) are there already, as the probes above build them: the size, colour
// and ratio of the file, the difference and SSIM of the decoded picture against inputView. An
// empty decoded picture (the decode failed) gives the size readouts and "N/A" for the rest.
void finishDecodedProbe(ProbeResult& result, const Picture& inputView, int inputKb, const QLocale& locale,
                        const std::atomic<bool>* cancel = nullptr, ProbeSsim ssim = ProbeSsim::Now);

} // namespace vistrel
