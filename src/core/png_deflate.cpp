#include "png_deflate.h"

#include "core/cancel_token.h"
#include "core/error.h"
#include "core/parallel_for.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace vistrel {

namespace {

constexpr std::size_t kBlock = std::size_t(128) << 10;
constexpr std::size_t kWindow = std::size_t(32) << 10;
// The compressed stream goes out in IDAT chunks of this size (the last one shorter).
constexpr std::size_t kChunk = std::size_t(256) << 10;
constexpr int kBytesPerPixel = 3;

enum Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// One row of the picture as the file stores it: red, green, blue.
void rgbRow(const Picture& picture, int y, std::uint8_t* out) {
    const std::uint8_t* in = picture.row(y);
    for (int x = 0; x < picture.width(); ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

// Filters rows of a picture one after another, keeping the row above.
class RowFilter {
public:
    explicit RowFilter(const Picture& picture)
        : picture_(picture), length_(std::size_t(picture.width()) * kBytesPerPixel), above_(length_),
          current_(length_) {
        for (auto& candidate : candidates_)
            candidate.resize(length_ + 1);
    }

    // Row y filtered, its filter type byte first. Rows are asked for in order from any start.
    const std::vector<std::uint8_t>& row(int y) {
        if (y == 0)
            std::fill(above_.begin(), above_.end(), 0);
        else if (y != next_)
            rgbRow(picture_, y - 1, above_.data());
        else
            std::swap(above_, current_);
        rgbRow(picture_, y, current_.data());
        next_ = y + 1;
        const std::uint8_t* raw = current_.data();
        const std::uint8_t* up = above_.data();
        std::uint64_t best = UINT64_MAX;
        int chosen = None;
        for (int f = None; f <= Paeth; ++f) {
            std::uint8_t* out = candidates_[std::size_t(f)].data();
            out[0] = std::uint8_t(f);
            std::uint64_t sum = 0;
            for (std::size_t i = 0; i < length_; ++i) {
                const int a = i >= kBytesPerPixel ? raw[i - kBytesPerPixel] : 0;
                const int b = up[i];
                const int c = i >= kBytesPerPixel ? up[i - kBytesPerPixel] : 0;
                int predicted = 0;
                switch (f) {
                case Sub:
                    predicted = a;
                    break;
                case Up:
                    predicted = b;
                    break;
                case Average:
                    predicted = (a + b) / 2;
                    break;
                case Paeth:
                    predicted = paeth(a, b, c);
                    break;
                default:
                    break;
                }
                const std::uint8_t v = std::uint8_t(raw[i] - predicted);
                out[i + 1] = v;
                sum += v < 128 ? v : 256 - v;
            }
            if (sum < best) {
                best = sum;
                chosen = f;
            }
        }
        return candidates_[std::size_t(chosen)];
    }

private:
    const Picture& picture_;
    std::size_t length_;
    std::vector<std::uint8_t> above_, current_;
    std::array<std::vector<std::uint8_t>, 5> candidates_;
    int next_ = -1;
};

// Bytes [from, to) of the filtered data stream (every row filtered, its type byte first).
void filteredRange(const Picture& picture, std::size_t from, std::size_t to, std::vector<std::uint8_t>& out) {
    const std::size_t rowLength = std::size_t(picture.width()) * kBytesPerPixel + 1;
    out.resize(to - from);
    RowFilter filter(picture);
    for (std::size_t y = from / rowLength; y * rowLength < to; ++y) {
        const std::vector<std::uint8_t>& row = filter.row(int(y));
        const std::size_t rowStart = y * rowLength;
        const std::size_t begin = std::max(from, rowStart), end = std::min(to, rowStart + rowLength);
        std::memcpy(out.data() + (begin - from), row.data() + (begin - rowStart), end - begin);
    }
}

struct Block {
    std::vector<std::uint8_t> compressed;
    uLong adler = 1;
    std::size_t length = 0;
};

struct Deflater {
    z_stream stream{};
    bool ready = false;
    ~Deflater() {
        if (ready)
            deflateEnd(&stream);
    }
};

// Deflates bytes [from, to) of the filtered stream as part of one level-9 stream, primed with
// the window before it; the last block finishes the stream, the others end with a sync flush.
void deflateBlock(const Picture& picture, std::size_t from, std::size_t to, bool last, Block& block) {
    const std::size_t primeFrom = from > kWindow ? from - kWindow : 0;
    std::vector<std::uint8_t> data;
    filteredRange(picture, primeFrom, to, data);
    const std::size_t prime = from - primeFrom;
    block.length = to - from;
    block.adler = adler32(1, data.data() + prime, uInt(block.length));

    Deflater d;
    if (deflateInit2(&d.stream, 9, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        throw Error("PNG error: out of memory");
    d.ready = true;
    if (prime > 0 && deflateSetDictionary(&d.stream, data.data(), uInt(prime)) != Z_OK)
        throw Error("PNG error: cannot prime the compressor");
    block.compressed.resize(deflateBound(&d.stream, uLong(block.length)) + 16);
    d.stream.next_in = data.data() + prime;
    d.stream.avail_in = uInt(block.length);
    d.stream.next_out = block.compressed.data();
    d.stream.avail_out = uInt(block.compressed.size());
    const int result = deflate(&d.stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (result != (last ? Z_STREAM_END : Z_OK) || d.stream.avail_in != 0 || d.stream.avail_out == 0)
        throw Error("PNG error: compression failed");
    block.compressed.resize(block.compressed.size() - d.stream.avail_out);
}

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

// Writes chunks of one type whose data is the concatenation handed to add(), each at most
// kChunk bytes long.
class ChunkWriter {
public:
    ChunkWriter(const ByteSink& sink, const char* type) : sink_(sink), type_(type) { data_.reserve(kChunk); }

    void add(const std::uint8_t* bytes, std::size_t size) {
        while (size > 0) {
            const std::size_t take = std::min(size, kChunk - data_.size());
            data_.insert(data_.end(), bytes, bytes + take);
            bytes += take;
            size -= take;
            if (data_.size() == kChunk)
                flush();
        }
    }

    void flush() {
        if (!data_.empty())
            writeChunk(sink_, type_, data_);
        data_.clear();
    }

    static void writeChunk(const ByteSink& sink, const char* type, const std::vector<std::uint8_t>& data) {
        std::uint8_t head[8];
        putBigEndian(head, std::uint32_t(data.size()));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        crc = crc32(crc, data.data(), uInt(data.size()));
        std::uint8_t tail[4];
        putBigEndian(tail, std::uint32_t(crc));
        sink(ByteView(head, 8));
        if (!data.empty())
            sink(ByteView(data.data(), data.size()));
        sink(ByteView(tail, 4));
    }

private:
    const ByteSink& sink_;
    const char* type_;
    std::vector<std::uint8_t> data_;
};

} // namespace

void writePngPixelData(const Picture& picture, const ByteSink& sink, const PngWriteOptions& options) {
    if (picture.empty())
        throw Error("Cannot write an empty picture as PNG");
    const std::size_t total =
        (std::size_t(picture.width()) * kBytesPerPixel + 1) * std::size_t(picture.height());
    const int count = int((total + kBlock - 1) / kBlock);
    // The zlib header of a level-9 stream without a preset dictionary, then the blocks in their
    // order as soon as each one and all before it are compressed (so only the few blocks that
    // finished early wait in memory), then the checksum of all the data. The sink and the
    // progress are called under the lock, one call at a time; the shares reported only grow.
    ChunkWriter idat(sink, "IDAT");
    const std::uint8_t header[2] = {0x78, 0xDA};
    idat.add(header, 2);
    std::vector<Block> blocks(static_cast<std::size_t>(count));
    std::vector<bool> compressed(static_cast<std::size_t>(count), false);
    std::mutex lock;
    int written = 0, reported = -1;
    uLong adler = 1;
    parallelFor(
        count, options.threads,
        [&](int first, int last) {
            for (int b = first; b < last; ++b) {
                const std::size_t from = std::size_t(b) * kBlock;
                deflateBlock(picture, from, std::min(total, from + kBlock), b == count - 1,
                             blocks[std::size_t(b)]);
                const std::lock_guard<std::mutex> hold(lock);
                compressed[std::size_t(b)] = true;
                while (written < count && compressed[std::size_t(written)]) {
                    Block& next = blocks[std::size_t(written)];
                    idat.add(next.compressed.data(), next.compressed.size());
                    adler = adler32_combine(adler, next.adler, z_off_t(next.length));
                    next.compressed = {};
                    ++written;
                }
                const int percent = written * 100 / count;
                if (options.progress && percent > reported) {
                    reported = percent;
                    options.progress(percent);
                }
            }
        },
        1, options.cancel);
    throwIfCancelled(options.cancel);

    std::uint8_t checksum[4];
    putBigEndian(checksum, std::uint32_t(adler));
    idat.add(checksum, 4);
    idat.flush();
    ChunkWriter::writeChunk(sink, "IEND", {});
}

} // namespace vistrel
