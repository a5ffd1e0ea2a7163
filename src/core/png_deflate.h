#pragma once
// The pixel data of a PNG file (its IDAT chunks and the closing IEND), compressed on several
// processors. The filtered rows are one zlib stream at level 9, cut into blocks of 128 KB that
// are deflated at once, each primed with the 32 KB of filtered data before it (all that deflate
// can refer back to), so every block finds the matches a single stream would find across its
// start. Each block but the last ends on a byte boundary (a sync flush), so the blocks join
// into one valid stream; the stream's checksum is put together from the blocks' own.
#include "core/byte_sink.h"
#include "core/picture.h"

#include <atomic>
#include <functional>

namespace vistrel {

struct PngWriteOptions {
    int threads = 0;                           // 0: the processors this process may use
    const std::atomic<bool>* cancel = nullptr; // once set, the write stops with Cancelled
    // Called with the share written so far (0..100, growing, ending at 100), from whichever
    // thread finished a block, one call at a time.
    std::function<void(int percent)> progress;
};

// Rows filtered as libpng filters them by default (of None, Sub, Up, Average and Paeth, the one
// whose bytes sum smallest as signed values), compressed and written to the sink as IDAT
// chunks, then IEND. The sink receives the chunks in order, one call at a time, from whichever
// thread finished the block that completes them; the blocks compressed ahead of their turn are
// all that is held.
void writePngPixelData(const Picture& picture, const ByteSink& sink, const PngWriteOptions& options = {});

} // namespace vistrel
