#include "jpeg_strips.h"

#include "core/cancel_token.h"
#include "core/error.h"
#include "core/jpeg_destination.h"
#include "core/parallel_for.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vistrel {

namespace {

constexpr int kComponents = 3;
// Rows handed to the library per call.
constexpr int kRowBatch = 16;
// Below this many pixels a whole encode takes about as long as starting the helpers.
constexpr std::int64_t kStripPixels = std::int64_t(512) * 512;

// libjpeg reports errors through a callback that must not return: it jumps back to the setjmp
// of the function driving the library, whose locals are all trivially destructible; what it
// changes lives in a state object owned by its caller.
struct ErrorState {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<ErrorState*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}
void ignoreMessage(j_common_ptr, int) {}
void ignoreOutput(j_common_ptr) {}

void installErrors(ErrorState& error) {
    jpeg_std_error(&error.pub);
    error.pub.error_exit = jumpOnError;
    error.pub.emit_message = ignoreMessage;
    error.pub.output_message = ignoreOutput;
    error.message[0] = '\0';
}

// The coefficients of one component of the whole picture: rows of blocks, each row as wide as
// the component's blocks rounded up to its sampling factor, as the library lays them out.
struct Plane {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    int h = 1, v = 1;
    std::vector<JBLOCKROW> rowStart;
};

// The geometry of a picture's MCUs and its planes.
struct Layout {
    int width = 0, height = 0;
    int hMax = 1, vMax = 1;
    int mcuHeight = 8; // pixel rows per MCU row
    int mcuRows = 0;
    Plane planes[kComponents];
};

JDIMENSION ceilDiv(std::int64_t a, std::int64_t b) {
    return JDIMENSION((a + b - 1) / b);
}

Layout layoutOf(int width, int height, ChromaSubsampling subsampling) {
    Layout layout;
    layout.width = width;
    layout.height = height;
    const auto [h, v] = lumaSampling(subsampling);
    layout.hMax = h;
    layout.vMax = v;
    layout.mcuHeight = 8 * v;
    layout.mcuRows = int(ceilDiv(height, layout.mcuHeight));
    for (int c = 0; c < kComponents; ++c) {
        Plane& plane = layout.planes[c];
        plane.h = c == 0 ? h : 1;
        plane.v = c == 0 ? v : 1;
        const JDIMENSION widthInBlocks =
            ceilDiv(std::int64_t(width) * plane.h, std::int64_t(layout.hMax) * 8);
        const JDIMENSION heightInBlocks =
            ceilDiv(std::int64_t(height) * plane.v, std::int64_t(layout.vMax) * 8);
        plane.blocksPerRow = ceilDiv(widthInBlocks, plane.h) * JDIMENSION(plane.h);
        plane.rows = ceilDiv(heightInBlocks, plane.v) * JDIMENSION(plane.v);
    }
    return layout;
}

std::size_t blockCount(const Layout& layout) {
    std::size_t blocks = 0;
    for (const Plane& plane : layout.planes)
        blocks += std::size_t(plane.blocksPerRow) * plane.rows;
    return blocks;
}

void placePlanes(Layout& layout, JBLOCK* memory) {
    for (Plane& plane : layout.planes) {
        plane.rowStart.resize(plane.rows);
        for (JDIMENSION r = 0; r < plane.rows; ++r)
            plane.rowStart[r] = memory + std::size_t(r) * plane.blocksPerRow;
        memory += std::size_t(plane.blocksPerRow) * plane.rows;
    }
}

// Which strips of the forward transform are in the planes. The writers and the view's decoders
// run beside the transform and read the planes in order of MCU rows: each waits for the rows it
// asks for. Once any piece of the work fails (or is cancelled), the waiting ones give up.
class StripsDone {
public:
    StripsDone(int strips, int mcuRowsPerStrip)
        : done_(std::size_t(strips), false), perStrip_(mcuRowsPerStrip) {}

    void finish(int strip) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_[std::size_t(strip)] = true;
        }
        changed_.notify_all();
    }

    void abandon() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            abandoned_ = true;
        }
        changed_.notify_all();
    }

    // Waits until MCU rows [first, last] are in the planes; false when the work was abandoned.
    bool waitForRows(int first, int last) {
        const int from = first / perStrip_, to = std::min(last / perStrip_, int(done_.size()) - 1);
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
            if (abandoned_)
                return true;
            for (int s = from; s <= to; ++s)
                if (!done_[std::size_t(s)])
                    return false;
            return true;
        });
        return !abandoned_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> done_;
    int perStrip_;
    bool abandoned_ = false;
};

// Waits for the block rows [firstRow, firstRow + rows) of a window to be transformed; false when
// the work was abandoned. Nothing to wait for without a StripsDone (the transform's own windows).
bool rowsReady(StripsDone* strips, JDIMENSION windowFirstRow, int v, JDIMENSION firstRow, JDIMENSION rows) {
    if (!strips || rows == 0)
        return true;
    const JDIMENSION first = windowFirstRow + firstRow;
    return strips->waitForRows(int(first / JDIMENSION(v)), int((first + rows - 1) / JDIMENSION(v)));
}

// What one compressor sees of the planes: the block rows from the one of a given MCU row on.
// The library asks for its coefficient arrays through its memory manager's virtual-array calls;
// those calls are replaced by ones that hand out these windows instead, so a strip's
// coefficients land where they belong in the whole picture's planes, and a writer reads them
// from there. cinfo->client_data points at the Windows.
struct Window {
    Plane* plane = nullptr;
    JDIMENSION firstRow = 0;
};

struct Windows {
    Window window[kComponents];
    int requested = 0;
    StripsDone* strips = nullptr; // a writer waits on it for the rows it reads
    bool abandoned = false;       // the rows never came: the work stopped elsewhere
    decltype(jpeg_memory_mgr::access_virt_barray) libraryAccess = nullptr;

    jvirt_barray_ptr handle(int c) { return reinterpret_cast<jvirt_barray_ptr>(&window[c]); }
};

jvirt_barray_ptr requestWindow(j_common_ptr cinfo, int, boolean, JDIMENSION blocksPerRow, JDIMENSION rows,
                               JDIMENSION) {
    auto* windows = static_cast<Windows*>(cinfo->client_data);
    if (windows->requested >= kComponents)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    Window& window = windows->window[windows->requested];
    if (blocksPerRow != window.plane->blocksPerRow || window.firstRow > window.plane->rows ||
        rows > window.plane->rows - window.firstRow)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return windows->handle(windows->requested++);
}

JBLOCKARRAY accessWindow(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION firstRow, JDIMENSION rows,
                         boolean writable) {
    auto* windows = static_cast<Windows*>(cinfo->client_data);
    for (int c = 0; c < kComponents; ++c) {
        if (windows->handle(c) != handle)
            continue;
        const Window& window = windows->window[c];
        const JDIMENSION available = window.plane->rows - window.firstRow;
        if (firstRow > available || rows > available - firstRow)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (!rowsReady(windows->strips, window.firstRow, window.plane->v, firstRow, rows)) {
            windows->abandoned = true;
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        }
        return window.plane->rowStart.data() + window.firstRow + firstRow;
    }
    return windows->libraryAccess(cinfo, handle, firstRow, rows, writable);
}

void useWindows(j_compress_ptr cinfo, Windows& windows, Layout& layout, int firstMcuRow) {
    for (int c = 0; c < kComponents; ++c) {
        windows.window[c].plane = &layout.planes[c];
        windows.window[c].firstRow = JDIMENSION(firstMcuRow) * JDIMENSION(layout.planes[c].v);
    }
    cinfo->client_data = &windows;
    windows.libraryAccess = cinfo->mem->access_virt_barray;
    cinfo->mem->request_virt_barray = requestWindow;
    cinfo->mem->access_virt_barray = accessWindow;
}

// The encoder's settings for a picture (or a strip of it) of this size, as encodeJpeg makes them.
void describe(j_compress_ptr cinfo, int width, int height, const JpegEncodeSettings& settings) {
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    cinfo->dct_method = JDCT_FLOAT;
    jpeg_set_quality(cinfo, settings.quality < 1 ? 1 : settings.quality, TRUE);
    const auto [h, v] = lumaSampling(settings.encoding.subsampling);
    cinfo->comp_info[0].h_samp_factor = h;
    cinfo->comp_info[0].v_samp_factor = v;
}

// Output into `out`, grown to its capacity (or a guess) up front.
void pointAt(JpegVectorDestination& dest, Bytes& out, std::size_t guess) {
    out.resize(std::max(out.capacity(), guess));
    attachVectorDestination(dest, out);
}

struct CompressState {
    jpeg_compress_struct cinfo;
    ErrorState error;
    JpegVectorDestination destination;
    Windows windows;
    bool created = false;

    CompressState() {
        std::memset(&cinfo, 0, sizeof cinfo);
        installErrors(error);
        cinfo.err = &error.pub;
    }
    ~CompressState() {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
    CompressState(const CompressState&) = delete;
    CompressState& operator=(const CompressState&) = delete;
};

[[noreturn]] void throwLibraryError(const ErrorState& error) {
    throw Error(error.message);
}

// Colour conversion, downsampling, forward DCT and quantization of the picture's rows
// [firstMcuRow, lastMcuRow) of MCUs into the planes. The library keeps a whole-picture array
// of coefficients only for files it writes in several passes, so the strip is set up as a
// progressive encode: its first pass stores every block (with the padding blocks at the right
// and bottom edges a whole encode makes) and gathers only the DC statistics; the passes that
// would write the strip's own file never run.
bool runForward(CompressState& s, const Picture& picture, Layout& layout, int firstMcuRow, int lastMcuRow,
                const JpegEncodeSettings& settings, Bytes& scratch) {
    if (setjmp(s.error.jump))
        return false;
    s.created = true;
    jpeg_create_compress(&s.cinfo);
    pointAt(s.destination, scratch, 4096);
    s.cinfo.dest = &s.destination.pub;
    useWindows(&s.cinfo, s.windows, layout, firstMcuRow);
    const int y0 = firstMcuRow * layout.mcuHeight;
    const int y1 = std::min(layout.height, lastMcuRow * layout.mcuHeight);
    describe(&s.cinfo, layout.width, y1 - y0, settings);
    jpeg_simple_progression(&s.cinfo);
    jpeg_start_compress(&s.cinfo, FALSE);
    JSAMPROW rows[kRowBatch];
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const int y = y0 + int(s.cinfo.next_scanline);
        const int count = std::min(kRowBatch, y1 - y);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(picture.row(y + i)); // the library only reads them
        jpeg_write_scanlines(&s.cinfo, rows, JDIMENSION(count));
    }
    // Every block of the strip is in the planes once its last row is in.
    return true;
}

// Writes a file of the picture's rows of MCUs from firstMcuRow on, `height` pixel rows, from
// the planes: a baseline file (optimized tables when the settings ask), or with `scan` a
// progressive file that holds that one scan. The library only accepts a progressive script
// that sends every coefficient, and reads the script again pass by pass: it is checked with a
// one-scan script that sends all DC bits, which the given scan replaces once it has passed.
bool runWriter(CompressState& s, Layout& layout, int firstMcuRow, int height,
               const JpegEncodeSettings& settings, bool optimize, const jpeg_scan_info* scan, Bytes& out,
               StripsDone* strips = nullptr) {
    if (setjmp(s.error.jump))
        return false;
    s.created = true;
    jpeg_create_compress(&s.cinfo);
    pointAt(s.destination, out, std::size_t(1) << 16);
    s.cinfo.dest = &s.destination.pub;
    useWindows(&s.cinfo, s.windows, layout, firstMcuRow);
    s.windows.strips = strips;
    describe(&s.cinfo, layout.width, height, settings);
    s.cinfo.optimize_coding = optimize ? TRUE : FALSE;
    jpeg_scan_info allDc{};
    if (scan) {
        allDc.comps_in_scan = kComponents;
        for (int c = 0; c < kComponents; ++c)
            allDc.component_index[c] = c;
        s.cinfo.scan_info = &allDc;
        s.cinfo.num_scans = 1;
    }
    jvirt_barray_ptr arrays[kComponents] = {s.windows.handle(0), s.windows.handle(1), s.windows.handle(2)};
    jpeg_write_coefficients(&s.cinfo, arrays);
    if (scan)
        s.cinfo.scan_info = scan;
    jpeg_finish_compress(&s.cinfo);
    return true;
}

// The library's standard progressive script for a colour picture.
bool runScript(CompressState& s, std::vector<jpeg_scan_info>& script) {
    if (setjmp(s.error.jump))
        return false;
    s.created = true;
    jpeg_create_compress(&s.cinfo);
    s.cinfo.in_color_space = JCS_EXT_BGR;
    s.cinfo.input_components = 3;
    jpeg_set_defaults(&s.cinfo);
    jpeg_simple_progression(&s.cinfo);
    script.assign(s.cinfo.scan_info, s.cinfo.scan_info + s.cinfo.num_scans);
    return true;
}

std::vector<jpeg_scan_info> standardScript() {
    CompressState s;
    std::vector<jpeg_scan_info> script;
    if (!runScript(s, script))
        throwLibraryError(s.error);
    return script;
}

// A decoder's view of the planes. A progressive file makes the decoder keep every coefficient
// in arrays it asks for as the encoder does: it fills them from the file's scans (asking for
// rows to write) and then reads them back for the inverse DCT (asking for rows to read). Given
// these windows, what it reads are the planes' coefficients, and what it writes goes to a
// scratch row that nothing reads. So a small stand-in file of the strip's size, whose one scan
// holds nothing but zero DC values, decodes to the strip's pixels without any entropy coding of
// the real coefficients.
struct DecodeWindows {
    Window window[kComponents];
    int requested = 0;
    StripsDone* strips = nullptr; // waited on for the rows read
    bool abandoned = false;
    std::vector<JCOEF> scratch[kComponents]; // DCTSIZE2 values a block
    std::vector<JBLOCKROW> scratchRows[kComponents];
    decltype(jpeg_memory_mgr::access_virt_barray) libraryAccess = nullptr;

    jvirt_barray_ptr handle(int c) { return reinterpret_cast<jvirt_barray_ptr>(&window[c]); }
};

jvirt_barray_ptr requestDecodeWindow(j_common_ptr cinfo, int, boolean, JDIMENSION blocksPerRow,
                                     JDIMENSION rows, JDIMENSION) {
    auto* windows = static_cast<DecodeWindows*>(cinfo->client_data);
    if (windows->requested >= kComponents)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    const int c = windows->requested;
    const Window& window = windows->window[c];
    if (blocksPerRow != window.plane->blocksPerRow || window.firstRow > window.plane->rows ||
        rows > window.plane->rows - window.firstRow)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return windows->handle(windows->requested++);
}

JBLOCKARRAY accessDecodeWindow(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION firstRow,
                               JDIMENSION rows, boolean writable) {
    auto* windows = static_cast<DecodeWindows*>(cinfo->client_data);
    for (int c = 0; c < kComponents; ++c) {
        if (windows->handle(c) != handle)
            continue;
        const Window& window = windows->window[c];
        const JDIMENSION available = window.plane->rows - window.firstRow;
        if (firstRow > available || rows > available - firstRow || rows > JDIMENSION(window.plane->v))
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (writable)
            return windows->scratchRows[c].data();
        if (!rowsReady(windows->strips, window.firstRow, window.plane->v, firstRow, rows)) {
            windows->abandoned = true;
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        }
        return window.plane->rowStart.data() + window.firstRow + firstRow;
    }
    return windows->libraryAccess(cinfo, handle, firstRow, rows, writable);
}

void useDecodeWindows(j_decompress_ptr cinfo, DecodeWindows& windows, Layout& layout, int firstMcuRow) {
    for (int c = 0; c < kComponents; ++c) {
        Plane& plane = layout.planes[c];
        windows.window[c].plane = &plane;
        windows.window[c].firstRow = JDIMENSION(firstMcuRow) * JDIMENSION(plane.v);
        windows.scratch[c].resize(std::size_t(plane.blocksPerRow) * std::size_t(plane.v) * DCTSIZE2);
        windows.scratchRows[c].resize(std::size_t(plane.v));
        auto* blocks = reinterpret_cast<JBLOCKROW>(windows.scratch[c].data());
        for (int r = 0; r < plane.v; ++r)
            windows.scratchRows[c][std::size_t(r)] = blocks + std::size_t(r) * plane.blocksPerRow;
    }
    cinfo->client_data = &windows;
    windows.libraryAccess = cinfo->mem->access_virt_barray;
    cinfo->mem->request_virt_barray = requestDecodeWindow;
    cinfo->mem->access_virt_barray = accessDecodeWindow;
}

// The stand-in for a strip of `height` rows: a progressive file with the picture's width,
// sampling and quantization tables and one scan of all DC values, every one zero. Written from
// planes whose rows all point at one row of zero blocks.
Bytes standInFile(const Layout& picture, int height, const JpegEncodeSettings& settings);

struct DecompressState {
    jpeg_decompress_struct cinfo;
    ErrorState error;
    bool created = false;

    DecompressState() {
        std::memset(&cinfo, 0, sizeof cinfo);
        installErrors(error);
        cinfo.err = &error.pub;
    }
    ~DecompressState() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    DecompressState(const DecompressState&) = delete;
    DecompressState& operator=(const DecompressState&) = delete;
};

// Decodes a strip file whose first row is picture row `fileTop` with the decoder settings of
// decodeJpeg, keeping rows [y0, y1) of the picture; the others are the neighbours it needed.
bool runStripDecode(DecompressState& s, DecodeWindows& windows, Layout& layout, int firstMcuRow,
                    ByteView file, int fileTop, int y0, int y1, Picture& into, std::uint8_t* spareRow) {
    if (setjmp(s.error.jump))
        return false;
    s.created = true;
    jpeg_create_decompress(&s.cinfo);
    useDecodeWindows(&s.cinfo, windows, layout, firstMcuRow);
    jpeg_mem_src(&s.cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&s.cinfo, TRUE);
    s.cinfo.out_color_space = JCS_EXT_BGR;
    s.cinfo.dct_method = JDCT_FLOAT;
    s.cinfo.do_fancy_upsampling = TRUE;
    // The stand-in's one scan would make the decoder guess the AC coefficients it never sent
    // by smoothing; the real ones are all there, and a whole decode of a complete file does not
    // smooth either.
    s.cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&s.cinfo);
    JSAMPROW rows[kRowBatch];
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int first = fileTop + int(s.cinfo.output_scanline);
        const int count = std::min<int>(kRowBatch, int(s.cinfo.output_height - s.cinfo.output_scanline));
        for (int i = 0; i < count; ++i) {
            const int y = first + i;
            rows[i] = y >= y0 && y < y1 ? into.row(y) : spareRow;
        }
        if (jpeg_read_scanlines(&s.cinfo, rows, JDIMENSION(count)) == 0)
            break;
    }
    jpeg_abort_decompress(&s.cinfo);
    return true;
}

Bytes standInFile(const Layout& picture, int height, const JpegEncodeSettings& settings) {
    Layout zero = layoutOf(picture.width, height, settings.encoding.subsampling);
    JDIMENSION widest = 0;
    for (const Plane& plane : zero.planes)
        widest = std::max(widest, plane.blocksPerRow);
    std::vector<JCOEF> zeros(std::size_t(widest) * DCTSIZE2, 0);
    for (Plane& plane : zero.planes)
        plane.rowStart.assign(plane.rows, reinterpret_cast<JBLOCKROW>(zeros.data()));
    jpeg_scan_info allDc{};
    allDc.comps_in_scan = kComponents;
    for (int c = 0; c < kComponents; ++c)
        allDc.component_index[c] = c;
    Bytes file;
    CompressState s;
    if (!runWriter(s, zero, 0, height, settings, true, &allDc, file))
        throwLibraryError(s.error);
    return file;
}

// Where the segments before the first scan's tables end: right after the start-of-frame
// segment. A writer of this file puts nothing else there.
std::size_t afterFrameHeader(const Bytes& file) {
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const int marker = file[at + 1];
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        at += 2 + length;
        if (marker >= 0xC0 && marker <= 0xC2)
            return at;
    }
    throw Error("JPEG scan without a frame header");
}

// A rough measure of how long a scan takes to write, to start the longest first: luma has four
// times the blocks of a chroma plane in 4:2:0, a DC scan covers all planes, and a refinement
// scan of the last bit of a band costs most (measured on photos: the last luma refinement takes
// about twice the first DC scan, which takes about twice any other).
int scanCost(const jpeg_scan_info& scan) {
    const int planes = scan.comps_in_scan == kComponents ? 6 : scan.component_index[0] == 0 ? 4 : 1;
    if (scan.Ss == 0)
        return planes * (scan.Ah == 0 ? 2 : 1);
    const int pass = scan.Ah == 0 ? 1 : scan.Al == 0 ? 6 : 2;
    return planes * pass * (scan.Se - scan.Ss + 8) / 8;
}

// One piece of the work after the forward transform: the baseline entropy pass, one
// progressive scan, or the decode of one strip of the view.
struct Task {
    enum Kind { Forward, WholeFile, Scan, Decode } kind;
    int index; // the strip, or the scan
};

} // namespace

bool stripEncodePays(const Picture& picture, int threads) {
    return std::int64_t(picture.width()) * picture.height() >= kStripPixels &&
           parallelThreads(1 << 20, threads) > 1;
}

void encodeJpegInStrips(const Picture& picture, JpegEncodeSettings settings, Bytes& out, Picture* decoded,
                        const std::atomic<bool>* cancel, JpegStripOptions options) {
    throwIfCancelled(cancel);
    if (picture.empty() || picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION) {
        // The library's refusal, with its own message.
        encodeJpeg(picture, settings, out, cancel);
        if (decoded)
            decodeJpeg(out, *decoded, cancel);
        return;
    }
    Layout layout = layoutOf(picture.width(), picture.height(), settings.encoding.subsampling);
    // Released on return, as the one-thread probe releases its rewrite's coefficients: the
    // editor keeps no picture-sized buffer between probes.
    CoefficientBuffer buffer;
    placePlanes(layout, static_cast<JBLOCK*>(buffer.reserve(blockCount(layout) * sizeof(JBLOCK))));

    const int threads = parallelThreads(layout.mcuRows, options.threads);
    // Several strips a thread, so a thread slowed by others does not hold up the rest.
    const int perStrip = options.mcuRowsPerStrip > 0
                             ? options.mcuRowsPerStrip
                             : std::max(2, int(ceilDiv(layout.mcuRows, std::int64_t(threads) * 4)));
    const int strips = int(ceilDiv(layout.mcuRows, perStrip));
    const bool progressive = settings.encoding.progressive;
    const std::vector<jpeg_scan_info> script = progressive ? standardScript() : std::vector<jpeg_scan_info>{};
    // The view's strips each decode one MCU row above and below them besides their own rows.
    const int decodePerStrip = options.mcuRowsPerStrip > 0
                                   ? options.mcuRowsPerStrip
                                   : std::max(4, int(ceilDiv(layout.mcuRows, std::int64_t(threads) * 2)));
    const int decodeStrips = decoded ? int(ceilDiv(layout.mcuRows, decodePerStrip)) : 0;
    if (decoded && (decoded->width() != layout.width || decoded->height() != layout.height))
        *decoded = Picture(layout.width, layout.height);

    // The transform's strips first, top to bottom, so that whatever waits for rows (taken
    // later) waits only for strips already under way. Then the longest pieces, so that the one
    // that takes longest alone (the baseline entropy pass, the last refinement of luma) starts
    // early and the rest share the other threads; then the view's strips.
    std::vector<Task> tasks;
    for (int k = 0; k < strips; ++k)
        tasks.push_back({Task::Forward, k});
    if (progressive) {
        std::vector<Task> scanTasks;
        for (int k = 0; k < int(script.size()); ++k)
            scanTasks.push_back({Task::Scan, k});
        std::stable_sort(scanTasks.begin(), scanTasks.end(), [&](const Task& a, const Task& b) {
            return scanCost(script[std::size_t(a.index)]) > scanCost(script[std::size_t(b.index)]);
        });
        tasks.insert(tasks.end(), scanTasks.begin(), scanTasks.end());
    } else {
        tasks.push_back({Task::WholeFile, 0});
    }
    for (int k = 0; k < decodeStrips; ++k)
        tasks.push_back({Task::Decode, k});

    // One stand-in file for each height a decode strip has (the first, the last, the others),
    // made by the first strip that needs it.
    struct StandIn {
        std::once_flag made;
        Bytes file;
    };
    std::map<int, StandIn> standIns;
    for (int k = 0; k < decodeStrips; ++k) {
        const int fileTop = std::max(0, k * decodePerStrip - 1) * layout.mcuHeight;
        const int fileBottom = std::min(
            layout.height, std::min(layout.mcuRows, (k + 1) * decodePerStrip + 1) * layout.mcuHeight);
        standIns.try_emplace(fileBottom - fileTop);
    }
    std::vector<Bytes> scans(script.size());
    if (!progressive)
        out.clear();

    StripsDone done(strips, perStrip);
    const auto run = [&](const Task& task) {
        if (task.kind == Task::Forward) {
            throwIfCancelled(cancel);
            Bytes scratch;
            CompressState s;
            if (!runForward(s, picture, layout, task.index * perStrip,
                            std::min(layout.mcuRows, (task.index + 1) * perStrip), settings, scratch))
                throwLibraryError(s.error);
            done.finish(task.index);
        } else if (task.kind == Task::WholeFile || task.kind == Task::Scan) {
            CompressState s;
            const bool whole = task.kind == Task::WholeFile;
            if (!runWriter(s, layout, 0, layout.height, settings, whole ? settings.encoding.optimize : true,
                           whole ? nullptr : &script[std::size_t(task.index)],
                           whole ? out : scans[std::size_t(task.index)], &done)) {
                if (s.windows.abandoned)
                    throw Cancelled(); // the reason is another piece's
                throwLibraryError(s.error);
            }
        } else {
            const int firstRow = task.index * decodePerStrip;
            const int lastRow = std::min(layout.mcuRows, firstRow + decodePerStrip);
            const int fileFirst = std::max(0, firstRow - 1);
            const int fileLast = std::min(layout.mcuRows, lastRow + 1);
            const int fileTop = fileFirst * layout.mcuHeight;
            const int fileBottom = std::min(layout.height, fileLast * layout.mcuHeight);
            StandIn& standIn = standIns.at(fileBottom - fileTop);
            std::call_once(standIn.made,
                           [&] { standIn.file = standInFile(layout, fileBottom - fileTop, settings); });
            std::vector<std::uint8_t> spare(decoded->stride());
            DecompressState s;
            DecodeWindows windows;
            windows.strips = &done;
            if (!runStripDecode(
                    s, windows, layout, fileFirst, standIn.file, fileTop, firstRow * layout.mcuHeight,
                    std::min(layout.height, lastRow * layout.mcuHeight), *decoded, spare.data())) {
                if (windows.abandoned)
                    throw Cancelled(); // the reason is another piece's
                throw Error("JPEG error #" + std::to_string(s.error.pub.msg_code));
            }
            if (options.rowsDecoded)
                options.rowsDecoded(firstRow * layout.mcuHeight,
                                    std::min(layout.height, lastRow * layout.mcuHeight));
        }
    };
    // No cancel flag here: every task taken must run or give up, or a writer would wait for a
    // strip nobody transforms. The transform's strips look at the flag themselves.
    parallelFor(
        int(tasks.size()), threads,
        [&](int first, int last) {
            for (int t = first; t < last; ++t) {
                try {
                    run(tasks[std::size_t(t)]);
                } catch (...) {
                    done.abandon();
                    throw;
                }
            }
        },
        1);
    throwIfCancelled(cancel);

    if (progressive) {
        // Every scan file has the same segments up to its frame header; the scans follow in
        // their order, each with the Huffman tables made for it.
        const std::size_t header = afterFrameHeader(scans.front());
        std::size_t size = header + 2;
        for (const Bytes& scan : scans)
            size += scan.size() - afterFrameHeader(scan) - 2;
        out.clear();
        out.reserve(size);
        out.insert(out.end(), scans.front().begin(), scans.front().begin() + std::ptrdiff_t(header));
        for (const Bytes& scan : scans)
            out.insert(out.end(), scan.begin() + std::ptrdiff_t(afterFrameHeader(scan)), scan.end() - 2);
        out.push_back(0xFF);
        out.push_back(0xD9);
    }
    if (settings.metadata && !settings.metadata->empty())
        insertJpegMetadata(out, *settings.metadata);
}

} // namespace vistrel
