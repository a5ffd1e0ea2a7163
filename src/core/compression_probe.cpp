#include "compression_probe.h"

#include "core/jpeg_codec.h"
#include "core/probe_texts.h"
#include "core/processors.h"
#include "core/ssim.h"

#include "core/visual_difference.h"

#include <future>

namespace vistrel {

namespace {

// The rest of a probe once its files are there: the readouts, the output decoded from the
// baseline file (unless result.decoded already holds it), its difference and SSIM.
void finishProbe(ProbeResult& result, const Bytes& baseline, const Picture& inputView, int inputKb,
                 const QLocale& locale, const std::atomic<bool>* cancel, std::optional<double> knownSsim) {
    const auto checkCancel = [cancel] {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw ProbeSuperseded();
    };
    checkCancel();
    result.outputKb = int(result.jpeg.size() / 1024);
    result.colour = sizeColour(inputKb, result.outputKb);
    result.ratioText = ratioText(inputKb, result.outputKb, locale);
    if (!result.decoded.empty()) {
        // Decoded already: only the figures against the input view remain.
        try {
            result.differenceText = differenceText(visualDifference(inputView, result.decoded), locale);
            result.ssim = knownSsim ? *knownSsim : structuralSimilarity(inputView, result.decoded, 0, cancel);
        } catch (const Cancelled&) {
            throw ProbeSuperseded();
        } catch (...) {
            if (result.differenceText.isEmpty())
                result.differenceText = QLatin1String(probe_texts::kNotAvailable);
        }
        return;
    }
    // The SSIM is measured alongside the decode: it starts once the decoded picture has its
    // size and follows the rows as they come, on the processors the decoder leaves idle. With a
    // single processor there is none: the measurement follows the decode on this thread, where
    // a second thread would only take turns with the decoder and wake to poll for rows.
    const int processors = usableProcessors();
    RowsReady rows;
    std::future<double> ssim;
    if (processors > 1)
        rows.onAllocated = [&] {
            try {
                ssim = std::async(std::launch::async, [&] {
                    return structuralSimilarity(inputView, result.decoded, processors - 1, cancel, &rows);
                });
            } catch (...) {
                // No thread to be had: the SSIM readout is left out.
            }
        };
    // Stops a measurement still running and waits for it: before the decoded picture is
    // dropped or handed on, and whatever way this function is left.
    const auto stopSsim = [&] {
        if (ssim.valid()) {
            rows.abandoned.store(true);
            ssim.wait();
        }
    };
    struct Join {
        const decltype(stopSsim)& stop;
        ~Join() { stop(); }
    } join{stopSsim};
    bool decoded = false;
    try {
        decodeJpeg(baseline, result.decoded, cancel, {}, &rows);
        decoded = true;
        checkCancel();
        result.differenceText = differenceText(visualDifference(inputView, result.decoded), locale);
    } catch (const ProbeSuperseded&) {
        throw;
    } catch (const Cancelled&) {
        throw ProbeSuperseded();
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
    try {
        if (ssim.valid())
            result.ssim = ssim.get();
        else if (processors <= 1)
            result.ssim = structuralSimilarity(inputView, result.decoded, 1, cancel);
    } catch (const Cancelled&) {
        throw ProbeSuperseded();
    } catch (...) {
        // Only the SSIM readout is lost.
    }
}

} // namespace

void finishDecodedProbe(ProbeResult& result, const Picture& inputView, int inputKb, const QLocale& locale,
                        const std::atomic<bool>* cancel) {
    if (!result.decoded.empty()) {
        finishProbe(result, result.jpeg, inputView, inputKb, locale, cancel, std::nullopt);
        return;
    }
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw ProbeSuperseded();
    result.outputKb = int(result.jpeg.size() / 1024);
    result.colour = sizeColour(inputKb, result.outputKb);
    result.ratioText = ratioText(inputKb, result.outputKb, locale);
    result.differenceText = QLatin1String(probe_texts::kNotAvailable);
}

ProbeResult runCompressionProbe(const Picture& working, const Picture& inputView, int quality,
                                bool progressive, int inputKb, const QLocale& locale,
                                const std::atomic<bool>* cancel, const PhotoMetadata* metadata) {
    const auto checkCancel = [cancel] {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw ProbeSuperseded();
    };
    checkCancel();
    ProbeResult result;
    // The view is decoded from a baseline file, which the library decodes row by row; a
    // progressive file needs a buffer of every coefficient (as large as the picture) beside
    // the decoded picture. The progressive output is the same baseline file rewritten without
    // loss, byte for byte what a direct progressive encode writes.
    // Kept between probes on this thread, so repeated probes write into pages already mapped.
    thread_local Bytes baseline;
    try {
        encodeJpeg(working, JpegEncodeSettings{quality, false, metadata}, baseline, cancel);
        checkCancel();
        if (progressive)
            transcodeToProgressive(baseline, result.jpeg, cancel);
        else
            result.jpeg = baseline;
    } catch (const Cancelled&) {
        throw ProbeSuperseded();
    }
    finishProbe(result, baseline, inputView, inputKb, locale, cancel, std::nullopt);
    return result;
}

ProbeResult runCompressionProbe(ChosenEncode encoded, bool progressive, const Picture& inputView, int inputKb,
                                const QLocale& locale, const std::atomic<bool>* cancel,
                                std::optional<double> knownSsim, const PhotoMetadata* metadata) {
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw ProbeSuperseded();
    // The search encodes without the metadata; its segments go in where the encoder writes
    // them, which gives the same bytes as encoding with them.
    if (metadata && !metadata->empty()) {
        insertJpegMetadata(encoded.baseline, *metadata);
        if (!encoded.output.empty())
            insertJpegMetadata(encoded.output, *metadata);
    }
    ProbeResult result;
    result.decoded = std::move(encoded.decoded);
    if (!progressive) {
        encoded.output.clear();
    } else if (encoded.output.empty()) {
        try {
            transcodeToProgressive(encoded.baseline, encoded.output, cancel);
        } catch (const Cancelled&) {
            throw ProbeSuperseded();
        }
    }
    if (encoded.output.empty()) {
        result.jpeg = std::move(encoded.baseline);
        finishProbe(result, result.jpeg, inputView, inputKb, locale, cancel, knownSsim);
    } else {
        result.jpeg = std::move(encoded.output);
        finishProbe(result, encoded.baseline, inputView, inputKb, locale, cancel, knownSsim);
    }
    return result;
}

} // namespace vistrel
