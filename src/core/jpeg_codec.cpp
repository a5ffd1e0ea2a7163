#include "jpeg_codec.h"

#include "core/decode_limit.h"
#include "core/error.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace vistrel {

namespace {

// A progressive file can carry any number of scans, each of which makes the decoder walk the
// whole coefficient buffer again; a few hundred bytes of hostile input could keep it busy for
// minutes. Real encoders write about ten scans.
constexpr int kMaxProgressiveScans = 500;

// Rows handed to the library per call.
constexpr int kRowBatch = 16;

// libjpeg reports errors through a callback that must not return. The callback jumps back to
// the setjmp in the function that drives the library; C++ exceptions never pass through the
// library's C frames. The functions that call setjmp hold only trivially destructible locals,
// and everything they change lives in a state object owned by their caller.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool tooManyScans;
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (corrupt data, premature end of data) are ignored: the library repairs what it can
// and the picture loads.
void ignoreMessage(j_common_ptr, int) {}
void ignoreOutput(j_common_ptr) {}

void installErrorManager(ErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jumpOnError;
    manager.pub.emit_message = ignoreMessage;
    manager.pub.output_message = ignoreOutput;
    manager.message[0] = '\0';
    manager.tooManyScans = false;
}

void limitScans(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->progressive_mode && dinfo->input_scan_number > kMaxProgressiveScans) {
        auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
        manager->tooManyScans = true;
        std::longjmp(manager->jump, 1);
    }
}

struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    jpeg_progress_mgr progress;
    bool created = false;
    Picture picture;
    std::unique_ptr<std::uint8_t[]> cmykRow;

    DecodeState() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&progress, 0, sizeof progress);
        installErrorManager(error);
        cinfo.err = &error.pub;
        progress.progress_monitor = limitScans;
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

// Returns false when the library reported an error; the message is in state.error.
bool runDecode(DecodeState& state, ByteView bytes, std::int64_t maxPixels) {
    j_decompress_ptr cinfo = &state.cinfo;
    if (setjmp(state.error.jump))
        return false;
    state.created = true;
    jpeg_create_decompress(cinfo);
    cinfo->progress = &state.progress;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);

    // Refuse a hostile size before the library or we allocate anything for it.
    checkDecodeSize(cinfo->image_width, cinfo->image_height, maxPixels);

    const bool fourComponents = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = fourComponents ? JCS_CMYK : JCS_EXT_BGR;
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    cinfo->dct_method = JDCT_FLOAT;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;
    jpeg_start_decompress(cinfo);

    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    state.picture = Picture(width, height);

    if (fourComponents) {
        state.cmykRow.reset(new std::uint8_t[std::size_t(width) * 4]);
        const bool inverted = cinfo->saw_Adobe_marker;
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            JSAMPROW row = state.cmykRow.get();
            if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
                break;
            cmykRowToBgr(state.cmykRow.get(), state.picture.row(y), width, inverted);
        }
    } else {
        JSAMPROW rows[kRowBatch];
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            const int count = std::min(kRowBatch, height - y);
            for (int i = 0; i < count; ++i)
                rows[i] = state.picture.row(y + i);
            if (jpeg_read_scanlines(cinfo, rows, JDIMENSION(count)) == 0)
                break;
        }
    }
    // The in-memory source never suspends, so every row has been produced; this only guards
    // against leaving memory unset should the library ever stop early.
    for (int y = int(cinfo->output_scanline); y < height; ++y)
        std::memset(state.picture.row(y), 128, state.picture.stride());
    // The rest of the file (markers after the last scan) is not read: every pixel is here.
    return true;
}

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager error;
    bool created = false;
    unsigned char* buffer = nullptr; // owned by us once jpeg_mem_dest has allocated it
    unsigned long size = 0;

    EncodeState() {
        std::memset(&cinfo, 0, sizeof cinfo);
        installErrorManager(error);
        cinfo.err = &error.pub;
    }
    ~EncodeState() {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
    EncodeState(const EncodeState&) = delete;
    EncodeState& operator=(const EncodeState&) = delete;
};

bool runEncode(EncodeState& state, const Picture& picture, JpegEncodeSettings settings) {
    j_compress_ptr cinfo = &state.cinfo;
    if (setjmp(state.error.jump))
        return false;
    state.created = true;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &state.buffer, &state.size);

    // The rows go in as they are stored (blue, green, red); the library treats this exactly
    // like RGB input and writes the same YCbCr file.
    cinfo->image_width = JDIMENSION(picture.width());
    cinfo->image_height = JDIMENSION(picture.height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    cinfo->dct_method = JDCT_FLOAT;
    jpeg_set_quality(cinfo, settings.quality < 1 ? 1 : settings.quality, TRUE);
    if (settings.progressive)
        jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);

    JSAMPROW rows[kRowBatch];
    const int height = picture.height();
    while (cinfo->next_scanline < cinfo->image_height) {
        const int y = int(cinfo->next_scanline);
        const int count = std::min(kRowBatch, height - y);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(picture.row(y + i)); // the library only reads them
        jpeg_write_scanlines(cinfo, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

Picture decodeJpeg(ByteView bytes, std::int64_t maxPixels) {
    DecodeState state;
    if (!runDecode(state, bytes, maxPixels)) {
        if (state.error.tooManyScans)
            throw Error("JPEG file has more than " + std::to_string(kMaxProgressiveScans) +
                        " progressive scans");
        throw Error("JPEG error #" + std::to_string(state.error.pub.msg_code));
    }
    return std::move(state.picture);
}

Bytes encodeJpeg(const Picture& picture, JpegEncodeSettings settings) {
    EncodeState state;
    if (!runEncode(state, picture, settings))
        throw Error(state.error.message);
    return Bytes(state.buffer, state.buffer + state.size);
}

} // namespace vistrel
