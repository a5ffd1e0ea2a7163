#include "compression_probe.h"

#include "core/jpeg_codec.h"
#include "core/probe_texts.h"
#include "core/visual_difference.h"

namespace vistrel {

ProbeResult runCompressionProbe(const Picture& working, const Picture& inputView, int quality,
                                bool progressive, int inputKb, const QLocale& locale,
                                const std::atomic<bool>* cancel) {
    const auto checkCancel = [cancel] {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw ProbeSuperseded();
    };
    checkCancel();
    ProbeResult result;
    try {
        encodeJpeg(working, JpegEncodeSettings{quality, progressive}, result.jpeg, cancel);
    } catch (const Cancelled&) {
        throw ProbeSuperseded();
    }
    checkCancel();
    result.outputKb = int(result.jpeg.size() / 1024);
    result.colour = sizeColour(inputKb, result.outputKb);
    result.ratioText = ratioText(inputKb, result.outputKb, locale);
    bool decoded = false;
    try {
        decodeJpeg(result.jpeg, result.decoded, cancel);
        decoded = true;
        checkCancel();
        result.differenceText = differenceText(visualDifference(inputView, result.decoded), locale);
    } catch (const ProbeSuperseded&) {
        throw;
    } catch (const Cancelled&) {
        throw ProbeSuperseded();
    } catch (...) {
        // A half-decoded picture is no output view.
        if (!decoded)
            result.decoded = Picture();
        // Whatever goes wrong here (no memory, pictures of different sizes) costs only the
        // difference readout.
        result.differenceText = QLatin1String(probe_texts::kNotAvailable);
    }
    return result;
}

} // namespace vistrel
