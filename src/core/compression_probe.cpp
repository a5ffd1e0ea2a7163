#include "compression_probe.h"

#include "core/jpeg_codec.h"
#include "core/jpeg_strips.h"
#include "core/probe_texts.h"
#include "core/processors.h"
#include "core/ssim.h"
#include "core/visual_difference.h"

#include <future>
#include <optional>
#include <vector>

namespace vistrel {

namespace {

bool comparable(const Picture& a, const Picture& b) {
    return !a.empty() && a.width() == b.width() && a.height() == b.height();
}

// The rest of a probe once its files are there: the readouts, the output decoded from the
// baseline file (unless result.decoded already holds it), its difference and SSIM.
void finishProbe(ProbeResult& result, const Bytes& baseline, const Picture& inputView, int inputKb,
                 const QLocale& locale, const std::atomic<bool>* cancel, std::optional<double> knownSsim,
                 ProbeSsim ssimTiming, const StripDifference* knownDifference = nullptr) {
    const bool later = ssimTiming == ProbeSsim::Later && !knownSsim;
    throwIfCancelled(cancel);
    result.outputKb = int(result.jpeg.size() / 1024);
    result.colour = sizeColour(inputKb, result.outputKb);
    result.ratioText = ratioText(inputKb, result.outputKb, locale);
    if (!result.decoded.empty()) {
        // Decoded already: only the figures against the input view remain.
        try {
            result.differenceText = differenceText(
                knownDifference ? knownDifference->finish() : visualDifference(inputView, result.decoded), locale);
            if (later) {
                if (comparable(inputView, result.decoded))
                    result.ssimLeft = SsimProgress{};
            } else
                result.ssim = knownSsim ? *knownSsim : structuralSimilarity(inputView, result.decoded, 0, cancel);
        } catch (const Cancelled&) {
            throw;
        } catch (...) {
            if (result.differenceText.isEmpty())
                result.differenceText = QLatin1String(probe_texts::kNotAvailable);
        }
        return;
    }
    // The SSIM and the difference are measured alongside the decode, once the decoded picture
    // has its size. The decoder's thread sums the difference batch by batch while the rows are
    // in the cache. The SSIM's strips go to helpers on the processors the decoder leaves idle,
    // which follow the rows as they come; with no processor to spare, the decoder's thread
    // measures each strip itself as soon as its rows are decoded (a second thread would only
    // take turns with it). Once the decode is done this thread measures what is left beside the
    // helpers instead of waiting for them. When the SSIM is for later, only helpers measure, on
    // processors idle when the decode starts, and whatever they have not measured once the
    // difference is there is left to the caller.
    const int processors = usableProcessors();
    RowsReady rows;
    std::optional<SsimFollower> follower;
    std::optional<DifferenceFollower> difference;
    std::vector<std::future<void>> helpers;
    bool decoderMeasures = false;
    rows.onAllocated = [&] {
        try {
            difference.emplace(inputView, result.decoded);
            follower.emplace(inputView, result.decoded, cancel);
            // Measuring for later takes only the processors idle now: on a busy machine a
            // helper would slow the decode down.
            const int helperCount = follower->usefulHelpers(later ? idleProcessors() : processors - 1);
            decoderMeasures = helperCount == 0 && !later;
            if (later && helperCount == 0)
                follower.reset();
            for (int t = 0; t < helperCount; ++t)
                helpers.push_back(std::async(std::launch::async, [&] { follower->help(rows); }));
        } catch (...) {
            // Pictures that cannot be compared, no memory or no more threads: the difference is
            // measured after the decode (or shown as not available) and the SSIM left out or
            // measured by the threads there are.
        }
    };
    rows.onRows = [&] {
        const int ready = rows.ready.load(std::memory_order_relaxed);
        if (difference)
            difference->advance(ready);
        if (follower && decoderMeasures)
            follower->advance(ready);
    };
    // Stops the helpers still running and waits for them: before the decoded picture is
    // dropped or handed on, and whatever way this function is left.
    const auto stopSsim = [&] {
        rows.abandon();
        for (std::future<void>& helper : helpers)
            if (helper.valid())
                helper.wait();
    };
    struct Join {
        const decltype(stopSsim)& stop;
        ~Join() { stop(); }
    } join{stopSsim};
    bool decoded = false;
    try {
        decodeJpeg(baseline, result.decoded, cancel, {}, &rows);
        decoded = true;
        throwIfCancelled(cancel);
        result.differenceText = differenceText(
            difference ? difference->finish() : visualDifference(inputView, result.decoded), locale);
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        stopSsim();
        // A half-decoded picture is no output view.
        if (!decoded)
            result.decoded = Picture();
        // Whatever goes wrong here (no memory, pictures of different sizes) costs only the
        // difference readout.
        result.differenceText = QLatin1String(probe_texts::kNotAvailable);
        return;
    }
    if (later) {
        if (follower && follower->complete()) {
            try {
                result.ssim = follower->finish();
                return;
            } catch (const Cancelled&) {
                throw;
            } catch (...) {
                // Measured again later.
            }
        }
        if (follower)
            follower->stop();
        stopSsim();
        if (comparable(inputView, result.decoded))
            result.ssimLeft = follower ? follower->leaveOff() : SsimProgress{};
        return;
    }
    try {
        if (follower)
            result.ssim = follower->finish();
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        // Only the SSIM readout is lost.
    }
}

} // namespace

double measureLeftSsim(const Picture& inputView, const Picture& decoded, const SsimProgress& left,
                       const std::atomic<bool>* cancel) {
    return structuralSimilarity(inputView, decoded, 0, cancel, &left);
}

void finishDecodedProbe(ProbeResult& result, const Picture& inputView, int inputKb, const QLocale& locale,
                        const std::atomic<bool>* cancel, ProbeSsim ssim) {
    if (!result.decoded.empty()) {
        finishProbe(result, result.jpeg, inputView, inputKb, locale, cancel, std::nullopt, ssim);
        return;
    }
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw Cancelled();
    result.outputKb = int(result.jpeg.size() / 1024);
    result.colour = sizeColour(inputKb, result.outputKb);
    result.ratioText = ratioText(inputKb, result.outputKb, locale);
    result.differenceText = QLatin1String(probe_texts::kNotAvailable);
}

ProbeResult probeOfEncode(GoalEncode encoded, const Picture& inputView, int inputKb, const QLocale& locale,
                          const std::atomic<bool>* cancel, std::optional<double> knownSsim, ProbeSsim ssim) {
    throwIfCancelled(cancel);
    ProbeResult result;
    result.jpeg = std::move(encoded.file);
    result.decoded = std::move(encoded.decoded);
    if (result.decoded.empty() && encoded.format != EncodeFormat::Jpeg) {
        try {
            result.decoded = decodeEncoded(encoded.format, result.jpeg, cancel);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception&) {
            finishDecodedProbe(result, inputView, inputKb, locale, cancel, ssim); // size readouts only
            return result;
        }
    }
    // A JPEG not decoded yet is decoded while the figures are measured.
    finishProbe(result, encoded.sequential.empty() ? result.jpeg : encoded.sequential, inputView, inputKb, locale,
                cancel, knownSsim, ssim);
    return result;
}

ProbeResult runCompressionProbe(const Picture& working, const Picture& inputView, int quality,
                                const JpegEncoding& encoding, int inputKb, const QLocale& locale,
                                const std::atomic<bool>* cancel, const PhotoMetadata* metadata, ProbeSsim ssim) {
    throwIfCancelled(cancel);
    ProbeResult result;
    if (stripEncodePays(working)) {
        // On several processors: the same bytes, and the view decoded alongside the entropy
        // coding from the same coefficients; each strip of the view adds its part of the
        // difference as it comes.
        StripDifference difference(inputView, result.decoded);
        JpegStripOptions options;
        options.rowsDecoded = [&difference](int first, int end) { difference.add(first, end); };
        encodeJpegInStrips(working, JpegEncodeSettings{quality, encoding, metadata}, result.jpeg, &result.decoded,
                           cancel, options);
        finishProbe(result, result.jpeg, inputView, inputKb, locale, cancel, std::nullopt, ssim, &difference);
        return result;
    }
    // On one processor, the view is decoded from a baseline file, which the library decodes row by row; a
    // progressive file needs a buffer of every coefficient (as large as the picture) beside
    // the decoded picture. The progressive output is the same baseline file rewritten without
    // loss, byte for byte what a direct progressive encode writes.
    // A buffer of this call: a thread-local one kept between probes crashed LeakSanitizer's scan
    // of the engine module's thread storage (the engine is a module the launcher opens), and the
    // large pictures that would gain from it take the strip encode above.
    Bytes baseline;
    encodeJpeg(working, JpegEncodeSettings{quality, sequentialFor(encoding), metadata}, baseline, cancel);
    throwIfCancelled(cancel);
    if (encoding.progressive)
        transcodeToProgressive(baseline, result.jpeg, cancel);
    else
        result.jpeg = baseline;
    finishProbe(result, baseline, inputView, inputKb, locale, cancel, std::nullopt, ssim);
    return result;
}

ProbeResult runCompressionProbe(ChosenEncode encoded, const JpegEncoding& encoding, const Picture& inputView, int inputKb,
                                const QLocale& locale, const std::atomic<bool>* cancel,
                                std::optional<double> knownSsim, const PhotoMetadata* metadata, ProbeSsim ssim) {
    throwIfCancelled(cancel);
    // The search encodes without the metadata; its segments go in where the encoder writes
    // them, which gives the same bytes as encoding with them.
    if (metadata && !metadata->empty()) {
        insertJpegMetadata(encoded.baseline, *metadata);
        if (!encoded.output.empty())
            insertJpegMetadata(encoded.output, *metadata);
    }
    ProbeResult result;
    result.decoded = std::move(encoded.decoded);
    if (!encoding.progressive) {
        encoded.output.clear();
    } else if (encoded.output.empty()) {
        transcodeToProgressive(encoded.baseline, encoded.output, cancel);
    }
    if (encoded.output.empty()) {
        result.jpeg = std::move(encoded.baseline);
        finishProbe(result, result.jpeg, inputView, inputKb, locale, cancel, knownSsim, ssim);
    } else {
        result.jpeg = std::move(encoded.output);
        finishProbe(result, encoded.baseline, inputView, inputKb, locale, cancel, knownSsim, ssim);
    }
    return result;
}

} // namespace vistrel
