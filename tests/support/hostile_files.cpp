/*
 * Makes small inputs that are costly to open by encoding tiny pictures, then repeating segments,
 * rewriting the stated size or adding padding; the grids are made whole.
 */
#include "hostile_files.h"

#include "core/jpeg_codec.h"

#include "decode_bombs.h"
#include "picture_makers.h"
#include "webp_avif_files.h"

namespace vistrel::test {

std::vector<HostileFile> floodsAndGrids() {
    const Bytes jpeg = encodeJpeg(makeGradientPicture(64, 48), {80, true});
    Picture grey(8, 8);
    // Filling by stride covers each row's padding bytes too; one flat colour lets the lossless
    // encoding stay tiny.
    std::fill(grey.data(), grey.data() + grey.stride() * 8, std::uint8_t(90));
    const Bytes lossless = makeWebp(grey, {.lossless = true});
    std::vector<HostileFile> files;
    files.push_back({"JPEG with 130,000 empty comments", "comments.jpg", withJpegSegmentFlood(jpeg, 0xFE, {}, 130000),
                     true});
    // One payload is repeated throughout, so the chunks are duplicates, not successive parts of a
    // long profile.
    files.push_back({"JPEG with 55,000 profile chunks", "chunks.jpg",
                     withJpegSegmentFlood(jpeg, 0xE2, iccChunkPayload(1, 1, Bytes(16, 7)), 55000), true});
    files.push_back({"AVIF grid of 1,024 tiles", "grid1024.avif", makeAvifGrid(32, 32, 64), true});
    files.push_back({"AVIF grid of 4,096 tiles", "grid4096.avif", makeAvifGrid(64, 64, 64), false});
    files.push_back({"AVIF claiming 16384 x 16384 behind 1.1 KB of padding", "padded.avif",
                     withAvifPadding(withAvifSize(makeAvif(makeGradientPicture(8, 8)), 16384, 16384), 1100), false});
    // 16383 is the largest side a WebP frame header can state.
    files.push_back({"lossless WebP of one colour claiming 16383 x 16383 in 2.5 KB", "claim2k.webp",
                     withWebpChunkPadding(withWebpFrameSize(lossless, 16383, 16383), 2500), false});
    return files;
}

} // namespace vistrel::test
