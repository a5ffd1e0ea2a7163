#pragma once
// The compression probe in the output format chosen: the readouts, SSIM and difference describe
// that format's file. JPEG is the probe of compression_probe.h itself, byte for byte.
#include "core/compression_probe.h"
#include "core/encode_format.h"

namespace vistrel {

// For JPEG: runCompressionProbe(working, inputView, quality, encoding, ...). For WebP and
// AVIF: working encoded at the quality with the effort given (the JPEG encoding plays no part), the
// file decoded once for the output view, and its readouts (finishDecodedProbe); the file carries
// the metadata the format holds (encode_format.h) and its size counts it. An encoder failure
// throws Error; a decode failure costs the difference and SSIM readouts. Cancelled when
// cancel becomes true.
ProbeResult runFormatProbe(EncodeFormat format, const Picture& working, const Picture& inputView, int quality,
                           const JpegEncoding& encoding, int inputKb, const QLocale& locale,
                           const std::atomic<bool>* cancel = nullptr, const PhotoMetadata* metadata = nullptr,
                           const EncodeEffort& effort = {}, ProbeSsim ssim = ProbeSsim::Now);

// The probe of a file a goal chose is probeOfEncode (compression_probe.h).

} // namespace vistrel
