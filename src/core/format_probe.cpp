/*
 * For every format but JPEG, which the compression probe handles whole, the probe encodes the
 * working picture, decodes that file again and lets finishDecodedProbe derive the readouts from
 * both, with cancellation tested between the steps.
 */
#include "core/format_probe.h"

#include "core/error.h"
#include "core/jpeg_codec.h"

namespace vistrel {

ProbeResult runFormatProbe(EncodeFormat format, const Picture& working, const Picture& inputView, int quality,
                           const JpegEncoding& encoding, int inputKb, const QLocale& locale, const std::atomic<bool>* cancel,
                           const PhotoMetadata* metadata, const EncodeEffort& effort, ProbeSsim ssim) {
    if (format == EncodeFormat::Jpeg)
        return runCompressionProbe(working, inputView, quality, encoding, inputKb, locale, cancel, metadata, ssim);
    const auto throwIfCancelled = [cancel] {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw Cancelled();
    };
    throwIfCancelled();
    ProbeResult result;
    // The field named jpeg receives the file in whichever format was asked for.
    encodePicture(working, EncodeRequest{format, quality, false, metadata, effort}, result.jpeg, cancel);
    throwIfCancelled();
    try {
        result.decoded = decodeEncoded(format, result.jpeg, cancel);
    } catch (const Cancelled&) {
        // Rethrown ahead of the general handler, so that a cancelled decode ends the probe instead
        // of passing for a failed one.
        throw;
    } catch (const std::exception&) {
        result.decoded = Picture(); // only the readouts of the decoded picture are lost
    }
    finishDecodedProbe(result, inputView, inputKb, locale, cancel, ssim);
    return result;
}

} // namespace vistrel
