#include "jpeg_codec.h"

#include "core/decode_limit.h"
#include "core/error.h"
#include "core/jpeg_markers.h"
#include "core/jpeg_destination.h"
#include "core/jpeg_scans.h"
#include "core/memory_trim.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel {

namespace {

// The most pixels a byte of a real JPEG file describes. Measured with libjpeg-turbo on 4096 x
// 4096 pictures of one colour (the best case of any encoder): Huffman-coded files reach 85
// pixels a byte (grey, standard tables), 255 (grey, optimized tables or progressive) and 170
// (colour 4:2:0, optimized or progressive); no Huffman-coded file can pass 512, since every
// 8 x 8 block needs at least one bit in a DC scan. The Huffman limit keeps a margin of about
// eight over the measured figures. Only the entropy-coded bytes count: metadata or padding in
// front of a scan describes no pixel.
constexpr std::int64_t kHuffmanPixelsPerByte = 2048;
// Arithmetic-coded files of one colour reach 134000 pixels a byte (grey, sequential), so a file
// of a few kilobytes could claim the largest picture and cost a minute. Almost no camera or
// program writes arithmetic coding, and a photograph takes a few pixels a byte, far below the
// limit, which bounds a file of a few kilobytes to tens of megapixels. Files up to
// kPixelsAlwaysPlausible pixels load whatever their data.
constexpr std::int64_t kArithmeticPixelsPerByte = 16384;

// Rows handed to the library per call; the cancel flag is read between these batches.
constexpr int kRowBatch = 16;

// The largest profile the APP2 chunks can hold: 255 chunks of 65519 bytes.
constexpr std::size_t kMaxIccBytes = std::size_t(255) * 65519;

// libjpeg reports errors through a callback that must not return. The callback jumps back to
// the setjmp in the function that drives the library; C++ exceptions never pass through the
// library's C frames. The functions that call setjmp hold only trivially destructible locals,
// and everything they change lives in a state object owned by their caller.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool tooManyScans;
    bool cancelled;
    const std::atomic<bool>* cancel;
    JpegDamage damage;
};

bool cancelRequested(const ErrorManager& manager) {
    return manager.cancel && manager.cancel->load(std::memory_order_relaxed);
}

[[noreturn]] void jumpOnError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings do not stop the decode: the library repairs what it can and the picture loads. The
// ones that mean damaged picture data are noted for the caller to report. Extraneous bytes
// before a marker are not among them: some cameras pad their files so, and every pixel is there.
bool meansDamagedData(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HUFF_BAD_CODE:
        return true;
    default:
        return false;
    }
}

void noteMessage(j_common_ptr cinfo, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && !manager->damage.damaged && meansDamagedData(cinfo->err->msg_code)) {
        manager->damage.damaged = true;
        manager->damage.code = cinfo->err->msg_code;
    }
}
void ignoreOutput(j_common_ptr) {}

void installErrorManager(ErrorManager& manager, const std::atomic<bool>* cancel) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jumpOnError;
    manager.pub.emit_message = noteMessage;
    manager.pub.output_message = ignoreOutput;
    manager.message[0] = '\0';
    manager.tooManyScans = false;
    manager.cancelled = false;
    manager.cancel = cancel;
    manager.damage = {};
}

// Called by the library for every row of blocks it reads or writes in a pass, including the
// passes a progressive file needs before its first row comes out.
void monitorProgress(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->is_decompressor) {
        auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
        // The scans were counted before decoding; this holds should the library see more.
        if (dinfo->input_scan_number > kMaxJpegScans) {
            manager->tooManyScans = true;
            std::longjmp(manager->jump, 1);
        }
    }
    if (cancelRequested(*manager)) {
        manager->cancelled = true;
        std::longjmp(manager->jump, 1);
    }
}

struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    jpeg_progress_mgr progress;
    bool created = false;
    std::unique_ptr<std::uint8_t[]> cmykRow;

    explicit DecodeState(const std::atomic<bool>* cancel) {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&progress, 0, sizeof progress);
        installErrorManager(error, cancel);
        cinfo.err = &error.pub;
        progress.progress_monitor = monitorProgress;
    }
    ~DecodeState() {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    DecodeState(const DecodeState&) = delete;
    DecodeState& operator=(const DecodeState&) = delete;
};

// Four-component files are converted to RGB rather than refused. The library turns YCCK into
// CMYK; files with an Adobe marker (nearly all CMYK JPEGs, written by Adobe software) store
// the ink amounts inverted (255 = no ink), other files store them plainly.
void cmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = std::uint8_t((y * k + 127) / 255);
        bgr[1] = std::uint8_t((m * k + 127) / 255);
        bgr[2] = std::uint8_t((c * k + 127) / 255);
    }
}

// The memory jpeg_start_decompress and the row loop need beyond the picture itself. A file with
// several scans keeps every coefficient of the picture (64 two-byte values per 8 x 8 block of
// each component, the component's blocks rounded up to whole units of its sampling factors);
// every file needs rows of blocks for upsampling and colour conversion, allowed for generously.
std::int64_t libraryWorkingBytes(j_decompress_ptr cinfo) {
    std::int64_t bytes = std::int64_t(cinfo->image_width) * 64 * std::max(cinfo->num_components, 1);
    if (jpeg_has_multiple_scans(cinfo)) {
        for (int c = 0; c < cinfo->num_components; ++c) {
            const jpeg_component_info& comp = cinfo->comp_info[c];
            const std::int64_t h = std::max(comp.h_samp_factor, 1), v = std::max(comp.v_samp_factor, 1);
            const std::int64_t across = (std::int64_t(comp.width_in_blocks) + h - 1) / h * h;
            const std::int64_t down = (std::int64_t(comp.height_in_blocks) + v - 1) / v * v;
            bytes += across * down * DCTSIZE2 * std::int64_t(sizeof(JCOEF));
        }
    }
    return bytes;
}

// Returns false when the library reported an error or the decode was cancelled; the reason is
// in state.error. Refusals of the picture's size throw Error from this frame, never from the
// library's.
bool runDecode(DecodeState& state, ByteView bytes, std::int64_t entropyBytes, Picture& into,
               const DecodeLimits& limits, RowsReady* progress, int scaleEighths) {
    j_decompress_ptr cinfo = &state.cinfo;
    if (setjmp(state.error.jump))
        return false;
    state.created = true;
    jpeg_create_decompress(cinfo);
    cinfo->progress = &state.progress;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);

    // Refuse a hostile size before the library or we allocate anything for it.
    const std::int64_t width = cinfo->image_width, height = cinfo->image_height;
    checkDecodeSize(width, height, limits.maxPixels);
    checkDataFillsPicture(width, height, entropyBytes,
                          cinfo->arith_code ? kArithmeticPixelsPerByte : kHuffmanPixelsPerByte);
    const std::int64_t pictureBytes = width * height * 3;
    const std::int64_t libraryBytes = libraryWorkingBytes(cinfo);
    checkDecodeMemory(width, height, pictureBytes + libraryBytes, limits.memoryBudget);
    // The library's own bound on what it allocates, should the estimate above miss something:
    // beyond it the library stops with "backing store not supported", reported as too large.
    cinfo->mem->max_memory_to_use =
        long(std::max<std::int64_t>(limits.memoryBudget - pictureBytes, std::int64_t(1) << 20));

    const bool fourComponents = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = fourComponents ? JCS_CMYK : JCS_EXT_BGR;
    cinfo->scale_num = unsigned(std::clamp(scaleEighths, 1, 8));
    cinfo->scale_denom = 8;
    cinfo->dct_method = JDCT_FLOAT;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;
    jpeg_start_decompress(cinfo);

    const int outWidth = int(cinfo->output_width);
    const int outHeight = int(cinfo->output_height);
    if (into.width() != outWidth || into.height() != outHeight)
        into = Picture(outWidth, outHeight);
    if (progress && progress->onAllocated)
        progress->onAllocated();

    if (fourComponents)
        state.cmykRow.reset(new std::uint8_t[std::size_t(outWidth) * 4]);
    const bool inverted = cinfo->saw_Adobe_marker;
    JSAMPROW rows[kRowBatch];
    while (cinfo->output_scanline < cinfo->output_height) {
        if (cancelRequested(state.error)) {
            state.error.cancelled = true;
            return false;
        }
        const int y = int(cinfo->output_scanline);
        if (fourComponents) {
            rows[0] = state.cmykRow.get();
            if (jpeg_read_scanlines(cinfo, rows, 1) != 1)
                break;
            cmykRowToBgr(state.cmykRow.get(), into.row(y), outWidth, inverted);
            continue;
        }
        const int count = std::min(kRowBatch, outHeight - y);
        for (int i = 0; i < count; ++i)
            rows[i] = into.row(y + i);
        if (jpeg_read_scanlines(cinfo, rows, JDIMENSION(count)) == 0)
            break;
        if (progress) {
            progress->publish(int(cinfo->output_scanline));
            if (progress->onRows)
                progress->onRows();
        }
    }
    // The in-memory source never suspends, so every row has been produced; this only guards
    // against leaving memory unset should the library ever stop early.
    for (int y = int(cinfo->output_scanline); y < outHeight; ++y)
        std::memset(into.row(y), 128, into.stride());
    if (progress) {
        progress->publish(outHeight);
    }
    // The rest of the file (markers after the last scan) is not read: every pixel is here.
    return true;
}

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager error;
    jpeg_progress_mgr progress;
    JpegVectorDestination destination;
    bool created = false;

    EncodeState(Bytes& out, const std::atomic<bool>* cancel) {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&progress, 0, sizeof progress);
        installErrorManager(error, cancel);
        cinfo.err = &error.pub;
        progress.progress_monitor = monitorProgress;
        attachVectorDestination(destination, out);
    }
    ~EncodeState() {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
    EncodeState(const EncodeState&) = delete;
    EncodeState& operator=(const EncodeState&) = delete;
};

void writeSegment(j_compress_ptr cinfo, int marker, const std::uint8_t* data, std::size_t size) {
    if (size <= kMaxMarkerPayload)
        jpeg_write_marker(cinfo, marker, data, static_cast<unsigned int>(size));
}

void writeMetadata(j_compress_ptr cinfo, const PhotoMetadata& metadata) {
    if (!metadata.exif.empty() && metadata.exif.size() + 6 <= kMaxMarkerPayload) {
        // The "Exif\0\0" header and the block go out as one marker, written piece by piece.
        jpeg_write_m_header(cinfo, JPEG_APP0 + 1, static_cast<unsigned int>(metadata.exif.size() + 6));
        for (char c : std::string_view("Exif\0\0", 6))
            jpeg_write_m_byte(cinfo, c);
        for (std::uint8_t b : metadata.exif)
            jpeg_write_m_byte(cinfo, b);
    }
    for (const Bytes& payload : metadata.app1)
        writeSegment(cinfo, JPEG_APP0 + 1, payload.data(), payload.size());
    if (!metadata.icc.empty() && metadata.icc.size() <= kMaxIccBytes)
        jpeg_write_icc_profile(cinfo, metadata.icc.data(), static_cast<unsigned int>(metadata.icc.size()));
    for (const Bytes& payload : metadata.comments)
        writeSegment(cinfo, JPEG_COM, payload.data(), payload.size());
}

bool runEncode(EncodeState& state, const Picture& picture, JpegEncodeSettings settings) {
    j_compress_ptr cinfo = &state.cinfo;
    if (setjmp(state.error.jump))
        return false;
    state.created = true;
    jpeg_create_compress(cinfo);
    cinfo->dest = &state.destination.pub;
    cinfo->progress = &state.progress;

    // The rows go in as they are stored (blue, green, red); the library treats this exactly
    // like RGB input and writes the same YCbCr file.
    cinfo->image_width = JDIMENSION(picture.width());
    cinfo->image_height = JDIMENSION(picture.height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    cinfo->dct_method = JDCT_FLOAT;
    jpeg_set_quality(cinfo, settings.quality < 1 ? 1 : settings.quality, TRUE);
    // jpeg_set_defaults leaves luma at 2x2 and both chroma components at 1x1 (4:2:0).
    const auto [h, v] = lumaSampling(settings.encoding.subsampling);
    cinfo->comp_info[0].h_samp_factor = h;
    cinfo->comp_info[0].v_samp_factor = v;
    cinfo->optimize_coding = settings.encoding.optimize ? TRUE : FALSE;
    if (settings.encoding.progressive)
        jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    if (settings.metadata)
        writeMetadata(cinfo, *settings.metadata);

    JSAMPROW rows[kRowBatch];
    const int height = picture.height();
    while (cinfo->next_scanline < cinfo->image_height) {
        if (cancelRequested(state.error)) {
            state.error.cancelled = true;
            return false;
        }
        const int y = int(cinfo->next_scanline);
        const int count = std::min(kRowBatch, height - y);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(picture.row(y + i)); // the library only reads them
        jpeg_write_scanlines(cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(cinfo);
    return true;
}

// The coefficient arrays of a rewrite, laid out in a CoefficientBuffer instead of memory the
// library would get (and zero) afresh for every file. The library asks for them through its
// memory manager's virtual-array calls, which both the reading and the writing side use; those
// calls are replaced by the ones below for arrays of blocks, while the library's own handle
// everything else. cinfo->client_data of both sides points at the one CoefficientArrays.
struct CoefficientArray {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    std::size_t firstBlock = 0;       // in the buffer
    std::vector<JBLOCKROW> rowStarts; // set once the arrays are laid out
};

struct CoefficientArrays {
    CoefficientBuffer* buffer = nullptr;
    // A deque keeps every array where it is as more are asked for: the library holds pointers.
    std::deque<CoefficientArray> arrays;
    bool laidOut = false;
    // The library's own calls, of the reading side [1] and the writing side [0].
    decltype(jpeg_memory_mgr::realize_virt_arrays) libraryRealize[2] = {};
    decltype(jpeg_memory_mgr::access_virt_barray) libraryAccess[2] = {};

    CoefficientArray* find(jvirt_barray_ptr handle) {
        for (CoefficientArray& array : arrays)
            if (reinterpret_cast<jvirt_barray_ptr>(&array) == handle)
                return &array;
        return nullptr;
    }
};

jvirt_barray_ptr requestCoefficientArray(j_common_ptr cinfo, int pool, boolean, JDIMENSION blocksPerRow,
                                         JDIMENSION rows, JDIMENSION) {
    auto* arrays = static_cast<CoefficientArrays*>(cinfo->client_data);
    if (pool != JPOOL_IMAGE || arrays->laidOut)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    CoefficientArray* array = nullptr;
    try {
        array = &arrays->arrays.emplace_back();
    } catch (const std::bad_alloc&) {
        array = nullptr; // leave the handler before jumping out of the library
    }
    if (!array)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 12);
    array->blocksPerRow = blocksPerRow;
    array->rows = rows;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

// Lays out every array asked for in the buffer and zeroes them all (a file's coefficients are
// written sparsely: the ones not in it stay 0).
void realizeCoefficientArrays(j_common_ptr cinfo) {
    auto* arrays = static_cast<CoefficientArrays*>(cinfo->client_data);
    arrays->libraryRealize[cinfo->is_decompressor ? 1 : 0](cinfo);
    if (arrays->laidOut || arrays->arrays.empty())
        return;
    std::size_t blocks = 0;
    for (CoefficientArray& array : arrays->arrays) {
        array.firstBlock = blocks;
        blocks += std::size_t(array.blocksPerRow) * array.rows;
    }
    void* memory = nullptr;
    try {
        memory = arrays->buffer->reserve(blocks * sizeof(JBLOCK));
        for (CoefficientArray& array : arrays->arrays)
            array.rowStarts.resize(array.rows);
    } catch (const std::bad_alloc&) {
        memory = nullptr; // leave the handler before jumping out of the library
    }
    if (!memory)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 11);
    std::memset(memory, 0, blocks * sizeof(JBLOCK));
    auto* base = static_cast<JBLOCK*>(memory);
    for (CoefficientArray& array : arrays->arrays)
        for (JDIMENSION row = 0; row < array.rows; ++row)
            array.rowStarts[row] = base + array.firstBlock + std::size_t(row) * array.blocksPerRow;
    arrays->laidOut = true;
}

JBLOCKARRAY accessCoefficientArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION firstRow,
                                   JDIMENSION rows, boolean writable) {
    auto* arrays = static_cast<CoefficientArrays*>(cinfo->client_data);
    CoefficientArray* array = arrays->find(handle);
    if (!array)
        return arrays->libraryAccess[cinfo->is_decompressor ? 1 : 0](cinfo, handle, firstRow, rows, writable);
    if (!arrays->laidOut || firstRow > array->rows || rows > array->rows - firstRow)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return array->rowStarts.data() + firstRow;
}

void useCoefficientArrays(j_common_ptr cinfo, CoefficientArrays& arrays) {
    cinfo->client_data = &arrays;
    const int side = cinfo->is_decompressor ? 1 : 0;
    arrays.libraryRealize[side] = cinfo->mem->realize_virt_arrays;
    arrays.libraryAccess[side] = cinfo->mem->access_virt_barray;
    cinfo->mem->request_virt_barray = requestCoefficientArray;
    cinfo->mem->realize_virt_arrays = realizeCoefficientArrays;
    cinfo->mem->access_virt_barray = accessCoefficientArray;
}

// A lossless rewrite of a sequential file as a progressive one: the library reads the
// quantized coefficients, keeps the critical parameters (size, sampling, quantization tables,
// JFIF header) and writes the same coefficients with its standard progressive script.
struct TranscodeState {
    jpeg_decompress_struct source;
    jpeg_compress_struct target;
    ErrorManager error;
    jpeg_progress_mgr progress;
    JpegVectorDestination destination;
    CoefficientArrays coefficients;
    bool sourceCreated = false;
    bool targetCreated = false;

    TranscodeState(Bytes& out, const std::atomic<bool>* cancel, CoefficientBuffer& buffer) {
        coefficients.buffer = &buffer;
        std::memset(&source, 0, sizeof source);
        std::memset(&target, 0, sizeof target);
        std::memset(&progress, 0, sizeof progress);
        installErrorManager(error, cancel);
        source.err = &error.pub;
        target.err = &error.pub;
        progress.progress_monitor = monitorProgress;
        attachVectorDestination(destination, out);
    }
    ~TranscodeState() {
        if (targetCreated)
            jpeg_destroy_compress(&target);
        if (sourceCreated)
            jpeg_destroy_decompress(&source);
    }
    TranscodeState(const TranscodeState&) = delete;
    TranscodeState& operator=(const TranscodeState&) = delete;
};

// The segments outputs carry over, kept whole by the library's marker reader.
void saveMetadataMarkers(j_decompress_ptr cinfo) {
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
}

bool runTranscode(TranscodeState& state, ByteView sequential) {
    if (setjmp(state.error.jump))
        return false;
    state.sourceCreated = true;
    jpeg_create_decompress(&state.source);
    useCoefficientArrays(reinterpret_cast<j_common_ptr>(&state.source), state.coefficients);
    state.source.progress = &state.progress;
    jpeg_mem_src(&state.source, sequential.data(), static_cast<unsigned long>(sequential.size()));
    saveMetadataMarkers(&state.source);
    jpeg_read_header(&state.source, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&state.source);
    state.targetCreated = true;
    jpeg_create_compress(&state.target);
    // The writing side reads the arrays the reading side filled, through the same calls.
    useCoefficientArrays(reinterpret_cast<j_common_ptr>(&state.target), state.coefficients);
    state.target.dest = &state.destination.pub;
    state.target.progress = &state.progress;
    jpeg_copy_critical_parameters(&state.source, &state.target);
    jpeg_simple_progression(&state.target);
    jpeg_write_coefficients(&state.target, coefficients);
    for (jpeg_saved_marker_ptr m = state.source.marker_list; m; m = m->next)
        jpeg_write_marker(&state.target, m->marker, m->data, m->data_length);
    jpeg_finish_compress(&state.target);
    jpeg_finish_decompress(&state.source);
    return true;
}

} // namespace

const char* subsamplingName(ChromaSubsampling subsampling) {
    switch (subsampling) {
    case ChromaSubsampling::S422:
        return "422";
    case ChromaSubsampling::S444:
        return "444";
    case ChromaSubsampling::S420:
        break;
    }
    return "420";
}

std::optional<ChromaSubsampling> parseSubsampling(std::string_view text) {
    for (const ChromaSubsampling s : kChromaSubsamplings)
        if (text == subsamplingName(s))
            return s;
    return std::nullopt;
}

void decodeJpeg(ByteView bytes, Picture& into, const std::atomic<bool>* cancel, const DecodeLimits& limits,
                RowsReady* progress, JpegDamage* damage, int scaleEighths) {
    // A file that carries more scans than any encoder writes is refused before the library
    // reads a single one of them.
    const JpegScanWalk walk = bytes.size() >= 2 ? walkJpegScans(bytes, kMaxJpegScans) : JpegScanWalk{};
    if (walk.scans > kMaxJpegScans)
        throw Error("JPEG file has more than " + std::to_string(kMaxJpegScans) + " scans");
    DecodeState state(cancel);
    if (!runDecode(state, bytes, walk.entropyBytes, into, limits, progress, scaleEighths)) {
        if (state.error.cancelled)
            throw Cancelled();
        if (state.error.tooManyScans)
            throw Error("JPEG file has more than " + std::to_string(kMaxJpegScans) + " scans");
        if (state.error.pub.msg_code == JERR_NO_BACKING_STORE)
            refuseTooLarge(state.cinfo.image_width, state.cinfo.image_height,
                           "decoding needs more memory than the " +
                               std::to_string(limits.memoryBudget >> 20) + " MiB allowed here");
        throw Error("JPEG error #" + std::to_string(state.error.pub.msg_code));
    }
    if (damage)
        *damage = state.error.damage;
}

Picture decodeJpeg(ByteView bytes, const DecodeLimits& limits, JpegDamage* damage) {
    Picture picture;
    decodeJpeg(bytes, picture, nullptr, limits, nullptr, damage);
    return picture;
}

Picture decodeJpeg(ByteView bytes, std::int64_t maxPixels) {
    DecodeLimits limits;
    limits.maxPixels = maxPixels;
    return decodeJpeg(bytes, limits);
}

void encodeJpeg(const Picture& picture, JpegEncodeSettings settings, Bytes& out,
                const std::atomic<bool>* cancel) {
    // Start from all the room the vector already has; a fresh vector starts at a guess (a
    // quarter byte per pixel holds most photos at usual qualities) and doubles when full.
    const std::size_t guess =
        std::clamp<std::size_t>(std::size_t(picture.width()) * std::size_t(picture.height()) / 4,
                                std::size_t(1) << 16, std::size_t(1) << 26);
    out.resize(std::max(out.capacity(), guess));
    EncodeState state(out, cancel);
    if (!runEncode(state, picture, settings)) {
        if (state.error.cancelled)
            throw Cancelled();
        throw Error(state.error.message);
    }
}

CoefficientBuffer::~CoefficientBuffer() {
    std::free(data_);
}

void* CoefficientBuffer::reserve(std::size_t bytes) {
    if (bytes <= bytes_)
        return data_;
    // Aligned to a huge page, so that all of a large buffer can be backed by them.
    constexpr std::size_t kAlign = std::size_t(2) << 20;
    const std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
    void* grown = std::aligned_alloc(kAlign, rounded);
    if (!grown)
        throw std::bad_alloc();
    adviseHugePages(grown, rounded);
    std::free(data_);
    data_ = grown;
    bytes_ = rounded;
    return data_;
}

void transcodeToProgressive(ByteView sequential, Bytes& out, const std::atomic<bool>* cancel,
                            CoefficientBuffer* coefficients) {
    out.resize(std::max(out.capacity(), std::max<std::size_t>(sequential.size(), std::size_t(1) << 16)));
    CoefficientBuffer ownBuffer;
    TranscodeState state(out, cancel, coefficients ? *coefficients : ownBuffer);
    if (!runTranscode(state, sequential)) {
        if (state.error.cancelled)
            throw Cancelled();
        throw Error("JPEG error #" + std::to_string(state.error.pub.msg_code));
    }
}

Bytes encodeJpeg(const Picture& picture, JpegEncodeSettings settings) {
    Bytes out;
    encodeJpeg(picture, settings, out);
    out.shrink_to_fit();
    return out;
}

void insertJpegMetadata(Bytes& jpeg, const PhotoMetadata& metadata) {
    Bytes segments;
    const auto segment = [&segments](std::uint8_t marker, std::size_t length) {
        const std::size_t field = length + 2; // the length field counts itself
        segments.insert(segments.end(), {0xFF, marker, std::uint8_t(field >> 8), std::uint8_t(field & 0xFF)});
    };
    const auto append = [&segments](const std::uint8_t* data, std::size_t size) {
        segments.insert(segments.end(), data, data + size);
    };
    if (!metadata.exif.empty() && metadata.exif.size() + 6 <= kMaxMarkerPayload) {
        segment(JPEG_APP0 + 1, metadata.exif.size() + 6);
        append(reinterpret_cast<const std::uint8_t*>("Exif\0\0"), 6);
        append(metadata.exif.data(), metadata.exif.size());
    }
    for (const Bytes& payload : metadata.app1)
        if (payload.size() <= kMaxMarkerPayload) {
            segment(JPEG_APP0 + 1, payload.size());
            append(payload.data(), payload.size());
        }
    if (!metadata.icc.empty() && metadata.icc.size() <= kMaxIccBytes) {
        // The library's own chunking: "ICC_PROFILE\0", sequence number from 1, chunk count.
        constexpr std::size_t kChunk = 65519;
        const std::size_t count = (metadata.icc.size() + kChunk - 1) / kChunk;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = i * kChunk;
            const std::size_t size = std::min(kChunk, metadata.icc.size() - at);
            segment(JPEG_APP0 + 2, size + 14);
            append(reinterpret_cast<const std::uint8_t*>("ICC_PROFILE\0"), 12);
            segments.push_back(std::uint8_t(i + 1));
            segments.push_back(std::uint8_t(count));
            append(metadata.icc.data() + at, size);
        }
    }
    for (const Bytes& payload : metadata.comments)
        if (payload.size() <= kMaxMarkerPayload) {
            segment(JPEG_COM, payload.size());
            append(payload.data(), payload.size());
        }
    if (segments.empty())
        return;
    // After the start-of-image marker and the JFIF header segment, when there is one.
    std::size_t at = 2;
    if (jpeg.size() >= at + 4 && jpeg[at] == 0xFF && jpeg[at + 1] == JPEG_APP0)
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    if (jpeg.size() < 2 || at > jpeg.size())
        throw Error("Not a JPEG file to put metadata into");
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), segments.begin(), segments.end());
}

int jpegScaleFor(int width, int height, int targetWidth, int targetHeight) {
    const auto scaled = [](int side, int eighths) { return (std::int64_t(side) * eighths + 7) / 8; };
    for (int eighths = 1; eighths < 8; ++eighths)
        if (scaled(width, eighths) >= 2 * std::int64_t(targetWidth) &&
            scaled(height, eighths) >= 2 * std::int64_t(targetHeight))
            return eighths;
    return 8;
}

std::optional<std::pair<int, int>> readJpegSize(ByteView jpeg) {
    return readJpegHeader(jpeg).size;
}

PhotoMetadata readJpegMetadata(ByteView jpeg) {
    return readJpegHeader(jpeg).metadata;
}

} // namespace vistrel
