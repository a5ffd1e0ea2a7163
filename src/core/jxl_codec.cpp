#include "core/jxl_codec.h"

#include "core/alpha_flatten.h"
#include "core/cancel_token.h"
#include "core/codec_texts.h"
#include "core/error.h"
#include "core/exif_payload.h"
#include "core/jpeg_codec.h"
#include "core/jxl_library.h"
#include "core/processors.h"
#include "core/nclx_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vistrel {

namespace {

[[noreturn]] void fail(const std::string& reason) {
    throw Error(std::string(codec_texts::kJxlErrorPrefix) + reason);
}

struct DecoderFree {
    void operator()(JxlDecoder* decoder) const { jxlLibrary().JxlDecoderDestroy(decoder); }
};
struct EncoderFree {
    void operator()(JxlEncoder* encoder) const { jxlLibrary().JxlEncoderDestroy(encoder); }
};
struct RunnerFree {
    void operator()(void* runner) const { jxlLibrary().JxlThreadParallelRunnerDestroy(runner); }
};
using Runner = std::unique_ptr<void, RunnerFree>;

// A pool of `threads` workers (0: one per usable processor); none for one thread, which then
// runs the work on the calling thread.
Runner makeRunner(int threads) {
    const int count = threads > 0 ? threads : usableProcessors();
    if (count <= 1)
        return nullptr;
    Runner runner(jxlLibrary().JxlThreadParallelRunnerCreate(nullptr, std::size_t(count)));
    if (!runner)
        throw std::bad_alloc();
    return runner;
}

// A JPEG XL codestream of one colour takes a few bytes for any size; its groups of 256 x 256
// pixels cost at least a byte or so each, which this figure leaves room above.
constexpr std::int64_t kMaxPixelsPerByte = std::int64_t(1) << 18;
// Metadata boxes larger than this are not read (a real EXIF block or XMP packet is far smaller).
constexpr std::size_t kMaxBoxBytes = std::size_t(16) << 20;

// The decoder's floating-point planes (colour and alpha), its 8-bit output, and our picture.
std::int64_t decodeMemory(std::int64_t width, std::int64_t height, bool alpha) {
    const std::int64_t pixels = width * height;
    // With a profile of its own, 16-bit pixels stand in for the 8-bit ones.
    return pixels * ((alpha ? 16 : 12) + (alpha ? 8 : 6) + 3);
}

bool isBox(const JxlBoxType type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The encoder holds about 50 bytes a pixel whatever its effort (1.2 GB for 24 megapixels), so
// encodes run at once (the graph's, the batch's workers) only as far as their sum fits the
// decode budget; one that does not fit waits for others to end. A single encode larger than
// the budget still runs, alone.
constexpr std::int64_t kEncoderBytesPerPixel = 50;

class EncoderMemory {
public:
    // Waits until `bytes` fit beside the encodes running; Cancelled when cancel is set meanwhile.
    void take(std::int64_t bytes, const std::atomic<bool>* cancel) {
        std::unique_lock lock(mutex_);
        while (used_ > 0 && used_ + bytes > budget_) {
            freed_.wait_for(lock, std::chrono::milliseconds(20));
            if (cancel && cancel->load(std::memory_order_relaxed))
                throw Cancelled();
        }
        used_ += bytes;
    }
    void give(std::int64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            used_ -= bytes;
        }
        freed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::int64_t used_ = 0;
    const std::int64_t budget_ = decodeMemoryBudget();
};

EncoderMemory& encoderMemory() {
    static EncoderMemory memory;
    return memory;
}

// Holds the encoder's share of memory for the lifetime of one encode.
class EncoderMemoryShare {
public:
    EncoderMemoryShare(std::int64_t pixels, const std::atomic<bool>* cancel) : bytes_(pixels * kEncoderBytesPerPixel) {
        encoderMemory().take(bytes_, cancel);
    }
    ~EncoderMemoryShare() { encoderMemory().give(bytes_); }
    EncoderMemoryShare(const EncoderMemoryShare&) = delete;
    EncoderMemoryShare& operator=(const EncoderMemoryShare&) = delete;

private:
    std::int64_t bytes_;
};

// Writes everything the encoder has into out.
void drainEncoder(JxlEncoder* encoder, Bytes& out) {
    const JxlLibrary& jxl = jxlLibrary();
    out.resize(64 * 1024);
    std::uint8_t* next = out.data();
    std::size_t available = out.size();
    for (;;) {
        const JxlEncoderStatus status = jxl.JxlEncoderProcessOutput(encoder, &next, &available);
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            fail("the encoder refused the picture");
        const std::size_t used = std::size_t(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        available = out.size() - used;
    }
    out.resize(std::size_t(next - out.data()));
}

struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformFree {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

// 16-bit red, green, blue (and alpha) in BT.2020 primaries with the sRGB curve, into the
// picture in the profile `icc` (or, when Little CMS cannot use it, in sRGB; false then), alpha
// flattened against white.
bool convertWide(const std::uint16_t* wide, std::size_t channels, ByteView icc, Picture& picture) {
    CodedColours bt2020;
    bt2020.primaries = 9;
    bt2020.transfer = 13;
    bt2020.red[0] = 0.708, bt2020.red[1] = 0.292;
    bt2020.green[0] = 0.170, bt2020.green[1] = 0.797;
    bt2020.blue[0] = 0.131, bt2020.blue[1] = 0.046;
    bt2020.white[0] = 0.3127, bt2020.white[1] = 0.3290;
    const Bytes wideIcc = iccOfCodedColours(bt2020);
    const std::unique_ptr<void, ProfileClose> from(cmsOpenProfileFromMem(wideIcc.data(), cmsUInt32Number(wideIcc.size())));
    std::unique_ptr<void, ProfileClose> to(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
    bool inProfile = to && cmsGetColorSpace(to.get()) == cmsSigRgbData;
    if (!inProfile)
        to.reset(cmsCreate_sRGBProfile());
    const bool alpha = channels == 4;
    const std::unique_ptr<void, TransformFree> transform(
        cmsCreateTransform(from.get(), alpha ? TYPE_RGBA_16 : TYPE_RGB_16, to.get(), alpha ? TYPE_BGRA_8 : TYPE_BGR_8,
                           INTENT_PERCEPTUAL, alpha ? cmsFLAGS_COPY_ALPHA : 0));
    if (!transform)
        fail("the picture's colours cannot be converted");
    const std::size_t width = std::size_t(picture.width());
    std::vector<std::uint8_t> row(alpha ? width * 4 : 0);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint16_t* in = wide + std::size_t(y) * width * channels;
        if (!alpha) {
            cmsDoTransform(transform.get(), in, picture.row(y), cmsUInt32Number(width));
            continue;
        }
        cmsDoTransform(transform.get(), in, row.data(), cmsUInt32Number(width));
        Picture line(picture.width(), 1);
        flattenBgraOverWhite(row.data(), row.size(), line);
        std::memcpy(picture.row(y), line.data(), picture.stride());
    }
    return inProfile;
}

} // namespace

float jxlDistance(int quality) {
    const int q = std::clamp(quality, 0, 100);
    const double distance = q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25;
    return float(std::min(distance, 25.0));
}

Picture decodeJxl(ByteView bytes, const DecodeLimits& limits, PhotoMetadata* metadata, const std::atomic<bool>* cancel) {
    const JxlLibrary& jxl = jxlLibrary();
    const std::unique_ptr<JxlDecoder, DecoderFree> decoder(jxl.JxlDecoderCreate(nullptr));
    if (!decoder)
        throw std::bad_alloc();
    int events = JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE;
    if (metadata)
        events |= JXL_DEC_BOX;
    if (jxl.JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS)
        fail("the decoder cannot be set up");
    if (metadata)
        jxl.JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE);
    const Runner runner = makeRunner(0);
    if (runner && jxl.JxlDecoderSetParallelRunner(decoder.get(), jxl.JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS)
        fail("the decoder cannot be set up");
    jxl.JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size());
    jxl.JxlDecoderCloseInput(decoder.get());

    Picture picture;
    std::unique_ptr<std::uint8_t[]> rgba;
    std::size_t rgbaStride = 0;
    bool alpha = false;
    bool lossyColours = false; // stored as XYB: the decoder turns them into a profile of our choice
    Bytes intoProfile;         // the file's own profile, which the wide pixels are converted into
    std::unique_ptr<std::uint16_t[]> wide; // 16-bit pixels in the wide intermediate, then
    std::size_t wideChannels = 0;
    bool haveImage = false;
    Bytes box;           // the metadata box being read
    int boxKind = 0;     // 1 EXIF, 2 XMP, 0 none
    const auto finishBox = [&] {
        if (boxKind == 0)
            return;
        const std::size_t left = jxl.JxlDecoderReleaseBoxBuffer(decoder.get());
        box.resize(box.size() - left);
        if (boxKind == 1 && metadata->exif.empty())
            metadata->exif = tiffOfOffsetExifBox(box);
        boxKind = 0;
        box.clear();
    };
    for (;;) {
        throwIfCancelled(cancel);
        const JxlDecoderStatus status = jxl.JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_ERROR)
            fail("the file is damaged or not a JPEG XL file");
        if (status == JXL_DEC_NEED_MORE_INPUT) {
            if (haveImage)
                break; // boxes after the picture are cut off; the picture is whole
            fail("the file ends early");
        }
        if (status == JXL_DEC_SUCCESS)
            break;
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (jxl.JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                fail("the header cannot be read");
            const std::int64_t width = info.xsize;
            const std::int64_t height = info.ysize;
            alpha = info.alpha_bits > 0;
            lossyColours = !info.uses_original_profile;
            checkDecodeSize(width, height, limits.maxPixels);
            checkDataFillsPicture(width, height, std::int64_t(bytes.size()), kMaxPixelsPerByte);
            checkDecodeMemory(width, height, decodeMemory(width, height, alpha), limits.memoryBudget);
            // Orientations 5 to 8 turn the picture a quarter: the decoder hands it over upright.
            const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
            picture = Picture(int(turned ? height : width), int(turned ? width : height));
        } else if (status == JXL_DEC_COLOR_ENCODING) {
            const auto profileOf = [&](JxlColorProfileTarget target) {
                std::size_t size = 0;
                Bytes icc;
                if (jxl.JxlDecoderGetICCProfileSize(decoder.get(), nullptr, target, &size) == JXL_DEC_SUCCESS &&
                    size > 0 && size <= kMaxBoxBytes) {
                    icc.resize(size);
                    if (jxl.JxlDecoderGetColorAsICCProfile(decoder.get(), nullptr, target, icc.data(), size) !=
                        JXL_DEC_SUCCESS)
                        icc.clear();
                }
                return icc;
            };
            JxlColorEncoding original{};
            const bool named = jxl.JxlDecoderGetColorAsEncodedProfile(decoder.get(), nullptr,
                                                                     JXL_COLOR_PROFILE_TARGET_ORIGINAL, &original) ==
                               JXL_DEC_SUCCESS;
            const bool srgb = named && original.color_space == JXL_COLOR_SPACE_RGB &&
                              original.white_point == JXL_WHITE_POINT_D65 &&
                              original.primaries == JXL_PRIMARIES_SRGB &&
                              original.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
            if (lossyColours) {
                // Left to itself the decoder gives linear light for a profile it cannot name. A
                // named one it gives as stored; anything else in a gamut wide enough for any
                // photo (BT.2020 primaries, the sRGB curve) at 16 bits, which Little CMS then
                // turns into the file's own profile.
                JxlColorEncoding wanted = original;
                if (!named) {
                    intoProfile = profileOf(JXL_COLOR_PROFILE_TARGET_ORIGINAL);
                    jxl.JxlColorEncodingSetToSRGB(&wanted, JXL_FALSE);
                    wanted.primaries = JXL_PRIMARIES_2100;
                    if (intoProfile.empty())
                        wanted.primaries = JXL_PRIMARIES_SRGB;
                }
                jxl.JxlDecoderSetPreferredColorProfile(decoder.get(), &wanted);
            }
            // Pixels in sRGB need no profile; any other is handed on with them.
            if (metadata && !intoProfile.empty())
                metadata->icc = intoProfile;
            else if (metadata && !srgb)
                metadata->icc = profileOf(JXL_COLOR_PROFILE_TARGET_DATA);
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            if (haveImage)
                break; // a later frame of an animation: the first is the picture
            const JxlPixelFormat format{alpha ? 4u : 3u, intoProfile.empty() ? JXL_TYPE_UINT8 : JXL_TYPE_UINT16,
                                        JXL_NATIVE_ENDIAN, 0};
            std::size_t needed = 0;
            if (jxl.JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) != JXL_DEC_SUCCESS)
                fail("the picture's layout cannot be read");
            JxlDecoderStatus set;
            if (!intoProfile.empty()) {
                wideChannels = format.num_channels;
                if (needed != std::size_t(picture.width()) * picture.height() * wideChannels * 2)
                    fail("the picture's layout is not as its header says");
                wide.reset(new (std::nothrow) std::uint16_t[needed / 2]);
                if (!wide)
                    throw std::bad_alloc();
                set = jxl.JxlDecoderSetImageOutBuffer(decoder.get(), &format, wide.get(), needed);
            } else if (alpha) {
                rgbaStride = std::size_t(picture.width()) * 4;
                if (needed != rgbaStride * std::size_t(picture.height()))
                    fail("the picture's layout is not as its header says");
                rgba.reset(new (std::nothrow) std::uint8_t[needed]);
                if (!rgba)
                    throw std::bad_alloc();
                set = jxl.JxlDecoderSetImageOutBuffer(decoder.get(), &format, rgba.get(), needed);
            } else {
                if (needed != picture.byteSize())
                    fail("the picture's layout is not as its header says");
                set = jxl.JxlDecoderSetImageOutBuffer(decoder.get(), &format, picture.data(), needed);
            }
            if (set != JXL_DEC_SUCCESS)
                fail("the picture's layout cannot be set");
        } else if (status == JXL_DEC_FULL_IMAGE) {
            haveImage = true;
            if (!metadata)
                break; // the first frame is the picture; metadata boxes may still follow it
        } else if (status == JXL_DEC_BOX) {
            finishBox();
            JxlBoxType type;
            if (jxl.JxlDecoderGetBoxType(decoder.get(), type, JXL_TRUE) != JXL_DEC_SUCCESS)
                continue;
            std::uint64_t size = 0;
            jxl.JxlDecoderGetBoxSizeRaw(decoder.get(), &size);
            const int kind = isBox(type, "Exif") ? 1 : 0;
            if (kind == 0 || size > kMaxBoxBytes)
                continue;
            box.resize(std::max<std::size_t>(std::size_t(size), 256));
            if (jxl.JxlDecoderSetBoxBuffer(decoder.get(), box.data(), box.size()) == JXL_DEC_SUCCESS)
                boxKind = kind;
        } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
            // A compressed box holds more than its stored size.
            const std::size_t left = jxl.JxlDecoderReleaseBoxBuffer(decoder.get());
            const std::size_t used = box.size() - left;
            if (box.size() * 2 > kMaxBoxBytes) {
                boxKind = 0;
                continue;
            }
            box.resize(box.size() * 2);
            jxl.JxlDecoderSetBoxBuffer(decoder.get(), box.data() + used, box.size() - used);
        }
    }
    if (metadata && boxKind != 0)
        finishBox();
    if (!haveImage)
        fail("the file holds no picture");
    if (wide) {
        if (!convertWide(wide.get(), wideChannels, intoProfile, picture) && metadata)
            metadata->icc.clear(); // a profile Little CMS cannot use: the pixels came out sRGB
        return picture;
    }
    if (rgba) {
        flattenRgbaOverWhite(rgba.get(), rgbaStride, picture);
    } else {
        // Red, green, blue as decoded; the picture keeps blue first.
        for (int y = 0; y < picture.height(); ++y) {
            std::uint8_t* p = picture.row(y);
            for (int x = 0; x < picture.width(); ++x, p += 3)
                std::swap(p[0], p[2]);
        }
    }
    return picture;
}

void encodeJxl(const Picture& picture, const JxlEncodeSettings& settings, Bytes& out, const std::atomic<bool>* cancel) {
    throwIfCancelled(cancel);
    const EncoderMemoryShare share(std::int64_t(picture.width()) * picture.height(), cancel);
    const JxlLibrary& jxl = jxlLibrary();
    const std::unique_ptr<JxlEncoder, EncoderFree> encoder(jxl.JxlEncoderCreate(nullptr));
    if (!encoder)
        throw std::bad_alloc();
    const Runner runner = makeRunner(settings.threads);
    if (runner)
        jxl.JxlEncoderSetParallelRunner(encoder.get(), jxl.JxlThreadParallelRunner, runner.get());

    const bool withIcc = settings.metadata && !settings.metadata->icc.empty();
    const bool withExif = settings.metadata && !settings.metadata->exif.empty();
    JxlBasicInfo info;
    jxl.JxlEncoderInitBasicInfo(&info);
    info.xsize = std::uint32_t(picture.width());
    info.ysize = std::uint32_t(picture.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.uses_original_profile = settings.lossless ? JXL_TRUE : JXL_FALSE;
    if (withExif)
        jxl.JxlEncoderUseBoxes(encoder.get());
    if (jxl.JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS)
        fail("the encoder refused the picture's size");
    bool colourSet = false;
    if (withIcc)
        colourSet = jxl.JxlEncoderSetICCProfile(encoder.get(), settings.metadata->icc.data(),
                                                settings.metadata->icc.size()) == JXL_ENC_SUCCESS;
    if (!colourSet) {
        JxlColorEncoding srgb;
        jxl.JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        jxl.JxlEncoderSetColorEncoding(encoder.get(), &srgb);
    }
    if (withExif) {
        Bytes exif(4, 0); // the TIFF header follows at once
        exif.insert(exif.end(), settings.metadata->exif.begin(), settings.metadata->exif.end());
        const JxlBoxType type = {'E', 'x', 'i', 'f'};
        jxl.JxlEncoderAddBox(encoder.get(), type, exif.data(), exif.size(), JXL_FALSE);
        jxl.JxlEncoderCloseBoxes(encoder.get());
    }
    JxlEncoderFrameSettings* frame = jxl.JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    jxl.JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(settings.effort, 1, 9));
    if (settings.lossless) {
        jxl.JxlEncoderSetFrameLossless(frame, JXL_TRUE);
    } else {
        jxl.JxlEncoderSetFrameDistance(frame, jxlDistance(settings.quality));
    }
    // The encoder takes red, green, blue.
    Bytes rgb(picture.byteSize());
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* in = picture.row(y);
        std::uint8_t* o = rgb.data() + std::size_t(y) * picture.stride();
        for (int x = 0; x < picture.width(); ++x, in += 3, o += 3) {
            o[0] = in[2];
            o[1] = in[1];
            o[2] = in[0];
        }
    }
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (jxl.JxlEncoderAddImageFrame(frame, &format, rgb.data(), rgb.size()) != JXL_ENC_SUCCESS)
        fail("the encoder refused the picture");
    jxl.JxlEncoderCloseInput(encoder.get());
    drainEncoder(encoder.get(), out);
    throwIfCancelled(cancel);
}

Bytes encodeJxl(const Picture& picture, const JxlEncodeSettings& settings) {
    Bytes out;
    encodeJxl(picture, settings, out);
    return out;
}

Bytes repackJpegAsJxl(ByteView jpeg, int effort, const std::atomic<bool>* cancel) {
    throwIfCancelled(cancel);
    // The coefficients take less than pixels would; the JPEG's own size bounds their count.
    const std::optional<std::pair<int, int>> size = readJpegSize(jpeg);
    const EncoderMemoryShare share(size ? std::int64_t(size->first) * size->second / 4 : 0, cancel);
    const JxlLibrary& jxl = jxlLibrary();
    const std::unique_ptr<JxlEncoder, EncoderFree> encoder(jxl.JxlEncoderCreate(nullptr));
    if (!encoder)
        throw std::bad_alloc();
    const Runner runner = makeRunner(0);
    if (runner)
        jxl.JxlEncoderSetParallelRunner(encoder.get(), jxl.JxlThreadParallelRunner, runner.get());
    jxl.JxlEncoderUseContainer(encoder.get(), JXL_TRUE);
    if (jxl.JxlEncoderStoreJPEGMetadata(encoder.get(), JXL_TRUE) != JXL_ENC_SUCCESS)
        fail("the encoder cannot keep the JPEG's reconstruction data");
    JxlEncoderFrameSettings* frame = jxl.JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    jxl.JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(effort, 1, 9));
    if (jxl.JxlEncoderAddJPEGFrame(frame, jpeg.data(), jpeg.size()) != JXL_ENC_SUCCESS)
        fail("this JPEG file cannot be repacked without loss");
    jxl.JxlEncoderCloseInput(encoder.get());
    Bytes out;
    drainEncoder(encoder.get(), out);
    throwIfCancelled(cancel);
    return out;
}

namespace {

// Runs the decoder up to the reconstructed JPEG; into `jpeg` when given, otherwise only to
// learn whether the file holds one.
bool reconstructJpeg(ByteView bytes, Bytes* jpeg, const DecodeLimits& limits) {
    const JxlLibrary& jxl = jxlLibrary();
    const std::unique_ptr<JxlDecoder, DecoderFree> decoder(jxl.JxlDecoderCreate(nullptr));
    if (!decoder)
        throw std::bad_alloc();
    if (jxl.JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_JPEG_RECONSTRUCTION |
                                                         JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS)
        fail("the decoder cannot be set up");
    jxl.JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size());
    jxl.JxlDecoderCloseInput(decoder.get());
    bool found = false;
    std::size_t written = 0;
    for (;;) {
        const JxlDecoderStatus status = jxl.JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_ERROR)
            fail("the file is damaged or not a JPEG XL file");
        if (status == JXL_DEC_NEED_MORE_INPUT)
            fail("the file ends early");
        if (status == JXL_DEC_SUCCESS)
            break;
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (jxl.JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                fail("the header cannot be read");
            checkDecodeSize(info.xsize, info.ysize, limits.maxPixels);
            checkDataFillsPicture(info.xsize, info.ysize, std::int64_t(bytes.size()), kMaxPixelsPerByte);
        } else if (status == JXL_DEC_JPEG_RECONSTRUCTION) {
            found = true;
            if (!jpeg)
                return true;
            jpeg->resize(std::max<std::size_t>(bytes.size() * 2, 64 * 1024));
            jxl.JxlDecoderSetJPEGBuffer(decoder.get(), jpeg->data(), jpeg->size());
        } else if (status == JXL_DEC_JPEG_NEED_MORE_OUTPUT) {
            const std::size_t left = jxl.JxlDecoderReleaseJPEGBuffer(decoder.get());
            written = jpeg->size() - left;
            jpeg->resize(jpeg->size() * 2);
            jxl.JxlDecoderSetJPEGBuffer(decoder.get(), jpeg->data() + written, jpeg->size() - written);
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            // No reconstruction data came before the pixels: a JPEG XL file of its own.
            return false;
        } else if (status == JXL_DEC_FULL_IMAGE) {
            if (found && jpeg) {
                const std::size_t left = jxl.JxlDecoderReleaseJPEGBuffer(decoder.get());
                jpeg->resize(jpeg->size() - left);
            }
            break;
        }
    }
    return found;
}

} // namespace

bool jxlHoldsJpeg(ByteView jxl) {
    try {
        return reconstructJpeg(jxl, nullptr, {});
    } catch (const Error&) {
        return false;
    }
}

Bytes unpackJpegFromJxl(ByteView jxl, const DecodeLimits& limits) {
    Bytes jpeg;
    if (!reconstructJpeg(jxl, &jpeg, limits))
        throw Error(codec_texts::kJxlNoJpegInside);
    return jpeg;
}

} // namespace vistrel
