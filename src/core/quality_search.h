#pragma once
// Choosing the JPEG quality by a goal instead of by hand: the largest quality whose output
// fits a size, or the smallest whose SSIM against the input reaches a figure. Both search
// qualities 1..100 with the compression probe's own encoder (a baseline encode, rewritten as
// progressive when the output is progressive, with the output's tables and chroma sampling),
// at most 7 encodes each, since 2^7 >= 101 candidate answers (100 qualities and "none"). The
// SSIM search halves; the size search interpolates the log of the size between the qualities
// it has encoded, which usually lands on the answer in three to five encodes, and falls back
// on halving wherever a guess could cost more than 7 in all. Sizes grow with the quality (on
// tiny flat pictures a few bytes back and forth: the answer then fits and the quality above
// it does not); SSIM mostly does, but not always (re-encoding a JPEG near its own quality gives
// a peak there), so the SSIM search also tries the qualities just below the one it found (at
// most kSsimLocalScan - 1 more encodes).
#include "core/bytes.h"
#include "core/jpeg_codec.h"
#include "core/look_measure.h"
#include "core/picture.h"

#include <atomic>
#include <cstdint>

namespace vistrel {

// The encode a search settled on, kept so that the caller need not make it again.
struct ChosenEncode {
    Bytes baseline;  // the sequential file at the chosen quality (see sequentialFor)
    Bytes output;    // its progressive rewrite when the size search was progressive; else empty
    Picture decoded; // the baseline file decoded (by the SSIM search); empty otherwise
};

// The file a search's encode gives for an output written with `encoding` (the search's own):
// encoded.output when the search made the progressive rewrite, the rewrite of encoded.baseline
// when the output is progressive and the search made none, else encoded.baseline. Either way
// byte for byte the file encodeJpeg writes with that encoding at the chosen quality. Throws
// Cancelled when cancel becomes true.
Bytes outputOf(ChosenEncode&& encoded, const JpegEncoding& encoding, const std::atomic<bool>* cancel = nullptr);

struct QualityChoice {
    int quality = 1;          // the quality chosen (1..100)
    bool reached = false;     // false: no quality meets the goal; quality is the nearest end
                              // (1 for a size, 100 for an SSIM)
    std::int64_t bytes = 0;   // output size at `quality`, when it was encoded during the search
                              // (always for a size goal; an SSIM goal gives the size of the
                              // sequential file it measured); 0 otherwise
    double score = 0;         // SSIMULACRA 2 score at `quality` for a score goal; 0 otherwise
    double ssim = 0;          // SSIM at `quality` for an SSIM goal (and for a size goal
                              // searched over the subsamplings); 0 for a size goal
    int encodes = 0;          // encodes the search made
    // The subsampling of the chosen file: the encoding's own, or the one a search over the
    // subsamplings settled on. The file is written with it.
    ChromaSubsampling subsampling = ChromaSubsampling::S420;
};

// The largest quality whose output (written with `encoding`, as the probe writes it) is at
// most maxBytes. When even quality 1 is larger: {1, reached = false, bytes of quality 1}.
// Throws Cancelled when cancel becomes true, Error when the encoder fails. With `kept`, the
// files at the chosen quality are moved there.
QualityChoice largestQualityWithin(const Picture& working, std::int64_t maxBytes, const JpegEncoding& encoding,
                                   const std::atomic<bool>* cancel = nullptr, ChosenEncode* kept = nullptr);

// Qualities below the binary search's answer that the SSIM search tries as well.
inline constexpr int kSsimLocalScan = 6;

// The smallest quality whose decoded output looks at least as good as the target says (its
// measure against `working` at least target.minimum; the figure is kept as lookOf says): the
// binary search's answer q, or the smallest quality of q - kSsimLocalScan .. q - 1
// that reaches the figure too (at most kSsimLocalScan - 1 more encodes, since q - 1 was tried).
// When even quality 100 falls short: {100, reached = false}. The files are encoded with
// sequentialFor(encoding): its subsampling decides the pixels, and the output written with
// `encoding` decodes to the same ones. The SSIM runs on
// up to `ssimThreads` threads (0: one per processor; a caller that already keeps every
// processor busy, like a batch worker, passes 1). With `kept`, the baseline file at the chosen
// quality and its decoded picture are moved there.
QualityChoice smallestQualityReaching(const Picture& working, const LookTarget& target, const JpegEncoding& encoding,
                                      const std::atomic<bool>* cancel = nullptr, int ssimThreads = 0,
                                      ChosenEncode* kept = nullptr);

// The same goals searched with each of the three subsamplings in turn (the encoding's own is
// ignored), the result's subsampling telling which won. For a size: among the files that fit,
// the one whose SSIM against `working` is highest (the best look within the size; ties go to
// the coarser subsampling, whose file is smaller); when none fits, the smallest file. For an
// SSIM: among the files that reach the figure, the smallest (ties to the coarser subsampling);
// when none does, the one of the highest SSIM. `kept` receives the winner's files and decoded
// picture, and the result its SSIM. The searches measure on up to ssimThreads threads.
QualityChoice largestQualityWithinAnySubsampling(const Picture& working, std::int64_t maxBytes,
                                                 const JpegEncoding& encoding,
                                                 const std::atomic<bool>* cancel = nullptr, int ssimThreads = 0,
                                                 ChosenEncode* kept = nullptr);
QualityChoice smallestQualityReachingAnySubsampling(const Picture& working, const LookTarget& target,
                                                    const JpegEncoding& encoding,
                                                    const std::atomic<bool>* cancel = nullptr, int ssimThreads = 0,
                                                    ChosenEncode* kept = nullptr);

} // namespace vistrel
