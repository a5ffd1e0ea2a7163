#pragma once
// Small files that claim far more than they hold, for the tests of the decoders' limits and
// for the fuzz seeds: each is a few bytes to kilobytes and would cost the decoder gigabytes or
// minutes if believed.
#include "core/bytes.h"

#include <cstdint>

namespace vistrel::test {

// A JPEG file of the given size and component count (1 grey, 3 YCbCr, 4 CMYK; every component
// sampled 1 x 1) whose scans hold almost no data: the first scan covers every component's DC
// coefficients, the others each cover the AC coefficients of one component. Progressive files
// need a buffer of every coefficient of the picture before the first row comes out.
// With `arithmetic`, the frame and scans are arithmetic-coded (and carry no Huffman tables).
// Each scan holds `dataBytes` bytes of entropy-coded zeros.
Bytes makeJpegBomb(int width, int height, int components, int scans, bool progressive = true,
                   bool arithmetic = false, std::size_t dataBytes = 2);

// The JPEG file with comment segments of `bytes` bytes in all right after its start marker:
// a file that is large without holding any more picture data.
Bytes withJpegPadding(const Bytes& jpeg, std::size_t bytes);

// The JPEG file with `count` segments right after its start marker, each `marker` (0xFE for a
// comment, 0xE2 for an APP2) with the given payload: a flood of small segments that a marker
// reader which appends to a list by walking it takes quadratic time over.
Bytes withJpegSegmentFlood(const Bytes& jpeg, int marker, const Bytes& payload, int count);

// The payload of an ICC profile chunk: "ICC_PROFILE\0", the sequence number and the chunk count,
// then `data`.
Bytes iccChunkPayload(int sequence, int count, const Bytes& data);

// An RLE8 BMP of the given size whose run-length data is only the end-of-picture escape.
Bytes makeRle8BmpBomb(int width, int height);

// An 8-bit RGB PNG of the given size whose only data chunk is a few bytes of compressed zeros.
Bytes makePngWithTinyData(std::uint32_t width, std::uint32_t height);

// A 1 x 1 PNG whose chunk of the given type (before the pixel data) claims 2^31 - 1 bytes while
// the file ends a few bytes later.
Bytes makePngWithHugeChunkClaim(const char* type);

// A 1 x 1 PNG with `count` compressed text chunks before its pixel data, each inflating to
// `inflatedBytes` bytes of text.
Bytes makePngWithCompressedText(int count, std::size_t inflatedBytes);

// A little-endian TIFF whose main directory holds `entries` entries of undefined type that all
// name the same region of `regionBytes` printable bytes.
Bytes makeTiffNamingOneRegion(int entries, std::uint32_t regionBytes);

} // namespace vistrel::test
