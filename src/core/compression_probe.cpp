#include "compression_probe.h"

#include "core/jpeg_codec.h"
#include "core/probe_texts.h"
#include "core/visual_difference.h"

namespace vistrel {

ProbeResult runCompressionProbe(const Picture& working, const Picture& inputView, int quality,
                                bool progressive, int inputKb, const QLocale& locale) {
    ProbeResult result;
    result.jpeg = encodeJpeg(working, JpegEncodeSettings{quality, progressive});
    result.outputKb = int(result.jpeg.size() / 1024);
    result.colour = sizeColour(inputKb, result.outputKb);
    result.ratioText = ratioText(inputKb, result.outputKb, locale);
    try {
        result.decoded = decodeJpeg(result.jpeg);
        result.differenceText = differenceText(visualDifference(inputView, result.decoded), locale);
    } catch (...) {
        // Whatever goes wrong here (no memory, pictures of different sizes) costs only the
        // difference readout.
        result.differenceText = QLatin1String(probe_texts::kNotAvailable);
    }
    return result;
}

} // namespace vistrel
