#pragma once
// JPEG decoding and encoding through the IJG libjpeg API (libjpeg-turbo). Every call has its
// own library state, so calls may run on any number of threads at once.
#include "core/bytes.h"
#include "core/cancel_token.h"
#include "core/decode_limit.h"
#include "core/error.h"
#include "core/photo_metadata.h"
#include "core/picture.h"
#include "core/rows_ready.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace vistrel {

// How the chroma planes are sampled: 4:2:0 halves them both ways (the library's default,
// right for photographs), 4:2:2 only across, 4:4:4 keeps them whole (graphics and red text,
// whose colour edges 4:2:0 smears).
enum class ChromaSubsampling { S420, S422, S444 };
// The three, coarsest first.
inline constexpr ChromaSubsampling kChromaSubsamplings[] = {ChromaSubsampling::S420, ChromaSubsampling::S422,
                                                            ChromaSubsampling::S444};

// The luma component's sampling factors (across, down) against chroma's 1 x 1.
inline std::pair<int, int> lumaSampling(ChromaSubsampling subsampling) {
    switch (subsampling) {
    case ChromaSubsampling::S444:
        return {1, 1};
    case ChromaSubsampling::S422:
        return {2, 1};
    case ChromaSubsampling::S420:
        break;
    }
    return {2, 2};
}

// How a JPEG file is written, apart from its quality and metadata.
struct JpegEncoding {
    // Not explicit: a bare progressive choice is the library's standard encoder, progressive
    // or baseline, as every encode was written before the other choices existed.
    // Only a bool converts (not a pointer or a number by the way of one).
    template <std::same_as<bool> Bool>
    JpegEncoding(Bool progressiveScans) : progressive(progressiveScans) {}
    JpegEncoding(bool progressiveScans, bool optimizedTables, ChromaSubsampling chroma)
        : progressive(progressiveScans), optimize(optimizedTables), subsampling(chroma) {}

    bool progressive = true; // the library's standard progressive scan script; otherwise baseline
    // Huffman tables made for the picture (two passes over its coefficients) instead of the
    // standard ones: a smaller baseline file with the same pixels. Progressive files always
    // have them, so this changes nothing there.
    bool optimize = false;
    ChromaSubsampling subsampling = ChromaSubsampling::S420;

    bool operator==(const JpegEncoding&) const = default;
};

// The sequential file a probe or quality search encodes for an output of this encoding: the
// output itself when it is baseline; for a progressive output, the baseline file that
// transcodeToProgressive rewrites into it (its tables are rewritten anyway, so they are not
// optimized). Both decode to the output's pixels.
inline JpegEncoding sequentialFor(const JpegEncoding& output) {
    return {false, output.progressive ? false : output.optimize, output.subsampling};
}

// "420", "422", "444" and back; the parse gives nothing for any other text.
const char* subsamplingName(ChromaSubsampling subsampling);
std::optional<ChromaSubsampling> parseSubsampling(std::string_view text);

struct JpegEncodeSettings {
    int quality;           // 0..100; below 1 encodes as 1
    JpegEncoding encoding; // a bare bool: progressive or baseline, 4:2:0, standard tables
    // Segments written right after the JFIF header: the EXIF block, the other APP1 payloads,
    // the ICC profile (as APP2 chunks) and the comments, as given (see metadataForOutput).
    const PhotoMetadata* metadata = nullptr;
};

// What a decode met on the way: the library's warnings about damaged data (the data ends
// early, corrupt entropy-coded data), after which the library fills in what it could not read.
struct JpegDamage {
    bool damaged = false;
    int code = 0; // the library's message code of the first such warning
};

// Files with more scans than this are refused before decoding starts. Real encoders write
// one scan (baseline), up to four (sequential, one per component) or about 10 to 20
// (progressive; the library's own script writes 10 for colour and 18 for CMYK). Each scan of a
// progressive file makes the decoder walk the whole picture again, so a few hundred scans of a
// large picture would cost minutes.
inline constexpr int kMaxJpegScans = 100;

// Decodes a JPEG file at full size with fancy upsampling, block smoothing and the
// floating-point inverse DCT. Grey files give the grey value in all three channels; CMYK and
// YCCK files are converted to RGB. Library warnings do not stop the decode, so a file cut off
// in the middle loads (the library fills the rest); a `damage` record given learns of them. Library errors throw
// Error("JPEG error #<message code>").
//
// Before anything is allocated for the picture the decoder refuses, with "Picture too large:
// ...": a size beyond limits.maxPixels (or the picture limits); a size the file is far too small
// to fill (see checkDataFillsPicture); and a decode whose memory (the picture, plus the
// library's buffer of every coefficient for progressive and multi-scan files) exceeds
// limits.memoryBudget. A file with more than kMaxJpegScans scans is refused before decoding.
Picture decodeJpeg(ByteView bytes, std::int64_t maxPixels = Picture::kMaxPixels);
Picture decodeJpeg(ByteView bytes, const DecodeLimits& limits, JpegDamage* damage = nullptr);

// The same into a picture the caller keeps between calls: when `into` already has the file's
// width and height its pixel buffer is reused (no allocation, no fresh pages), otherwise it is
// replaced by a picture of the right size. When cancel is given, it is read between batches of
// rows (and while a progressive file's scans are read); once it is true the decode stops with
// Cancelled. After any exception `into` holds undefined pixels (its size may have changed):
// pass a scratch picture, never one the user still needs. With `progress`, another thread may
// read the rows already decoded while the decode runs (see RowsReady); the caller sets
// progress->abandoned when this throws.
// `scaleEighths` (1..8) decodes at that many eighths of the size with the library's DCT
// scaling (each side ceil(side * scale / 8)): much less work for a picture that is reduced
// afterwards. The limits are checked against the full size.
void decodeJpeg(ByteView bytes, Picture& into, const std::atomic<bool>* cancel = nullptr,
                const DecodeLimits& limits = {}, RowsReady* progress = nullptr, JpegDamage* damage = nullptr,
                int scaleEighths = 8);

// The smallest DCT scale (in eighths, 1..8) whose decode of a width x height file is at least
// twice the target in both sides, so that a proper filter reduces it the rest of the way
// without losing detail the target can hold; 8 when even the full size is not.
int jpegScaleFor(int width, int height, int targetWidth, int targetHeight);

// The frame size of a JPEG file, read from its header (see readJpegHeader); nothing when the
// header holds no frame.
std::optional<std::pair<int, int>> readJpegSize(ByteView jpeg);

// Encodes the picture as a complete JFIF file in memory: library defaults (YCbCr, JFIF 1.01
// header), floating-point forward DCT, the quality with baseline-compatible quantizers, and the
// settings' encoding: chroma sampling (4:2:0 is the library's default), optimized or standard
// Huffman tables, the standard progressive script when asked. Nothing
// else is written but the settings' metadata. Throws Error with the library's message when the library refuses (for
// example a picture wider than the library allows).
Bytes encodeJpeg(const Picture& picture, JpegEncodeSettings settings);

// The same into bytes the caller keeps between calls: `out` is overwritten (its old content is
// dropped) and keeps its capacity, so repeated encodes of one picture reuse one buffer. When
// cancel is given, it is read between batches of rows (and between the passes of a progressive
// encode); once it is true the encode stops with Cancelled. After any exception `out` holds
// undefined bytes.
void encodeJpeg(const Picture& picture, JpegEncodeSettings settings, Bytes& out,
                const std::atomic<bool>* cancel = nullptr);

// The memory that holds every coefficient of a file while transcodeToProgressive rewrites it
// (about 3 bytes a pixel for 4:2:0 files). Kept by a caller that rewrites several files of one
// size in a row (a quality search), so that later rewrites find it allocated and its pages
// mapped instead of paying for fresh ones each time. Grows to the largest file rewritten;
// released with the object.
class CoefficientBuffer {
public:
    CoefficientBuffer() = default;
    CoefficientBuffer(const CoefficientBuffer&) = delete;
    CoefficientBuffer& operator=(const CoefficientBuffer&) = delete;
    ~CoefficientBuffer();

    // Room for at least `bytes`, aligned to 2 MB; the old content is lost when it grows. Throws
    // std::bad_alloc.
    void* reserve(std::size_t bytes);

private:
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};

// Rewrites a sequential (baseline) JPEG file as a progressive one with the library's standard
// progressive script, without loss: the same quantized coefficients, quantization tables,
// chroma sampling and JFIF header; the APP1, APP2 and COM segments are copied in their order.
// For a file written by encodeJpeg as baseline (standard or optimized tables) this gives
// exactly the bytes encodeJpeg writes progressive with the same subsampling for the same
// picture and quality, and both decode to the same pixels. `out` is overwritten and keeps its capacity; cancel as above.
// The library holds every coefficient of the file while it works (about 3 bytes a pixel for
// 4:2:0 files), but nothing of a decoded picture: in `coefficients` when given, else in memory
// of this call.
void transcodeToProgressive(ByteView sequential, Bytes& out, const std::atomic<bool>* cancel = nullptr,
                            CoefficientBuffer* coefficients = nullptr);

// Puts the metadata's segments into a file this codec encoded without them, right after its
// JFIF header, where the encoder writes them: the result is byte for byte the file an encode
// with the metadata gives (baseline or progressive alike). Segments too long for a marker are
// left out, as the encoder leaves them out.
void insertJpegMetadata(Bytes& jpeg, const PhotoMetadata& metadata);

// The metadata segments of a JPEG file (see PhotoMetadata), read by readJpegHeader without
// decoding any picture data, at most as many as JpegMarkerLimits keeps.
PhotoMetadata readJpegMetadata(ByteView jpeg);

} // namespace vistrel
