/*
 * Translates stored setting numbers into encoder parameters and back. The editor and the batch
 * each read their own keys, and both pass the subsampling number through subsamplingFromSetting.
 */
#include "core/encoder_settings.h"

#include "core/settings_keys.h"
#include "core/settings_store.h"

#include <algorithm>

namespace vistrel {

ChromaSubsampling subsamplingFromSetting(int value) {
    switch (value) {
    case 422:
        return ChromaSubsampling::S422;
    case 444:
        return ChromaSubsampling::S444;
    default:
        return ChromaSubsampling::S420;
    }
}

// Inverse of subsamplingFromSetting for the three known values: 444 read and stored again stays
// 444, while a stray 411 comes back as 420.
int subsamplingSetting(ChromaSubsampling subsampling) {
    switch (subsampling) {
    case ChromaSubsampling::S422:
        return 422;
    case ChromaSubsampling::S444:
        return 444;
    case ChromaSubsampling::S420:
        break;
    }
    return 420;
}

const char* subsamplingLabel(ChromaSubsampling subsampling) {
    switch (subsampling) {
    case ChromaSubsampling::S422:
        return "4:2:2";
    case ChromaSubsampling::S444:
        return "4:4:4";
    case ChromaSubsampling::S420:
        break;
    }
    return "4:2:0";
}

JpegEncoding editorEncoding(const SettingsStore& settings) {
    return {settings.read(keys::progressive), settings.read(keys::optimize),
            subsamplingFromSetting(settings.read(keys::subsampling))};
}

JpegEncoding batchEncoding(const SettingsStore& settings) {
    return {settings.read(keys::progressiveM), settings.read(keys::optimizeM),
            subsamplingFromSetting(settings.read(keys::subsamplingM))};
}

EncodeEffort editorEffort(const SettingsStore& settings) {
    EncodeEffort effort;
    // Settings out of range move to the nearest limit instead of being refused: 12 becomes 10 and
    // -3 becomes 0.
    effort.avifSpeed = std::clamp(settings.read(keys::avifspeed), 0, 10);
    effort.jxlEffort = std::clamp(settings.read(keys::jxleffort), 1, 9);
    return effort;
}

} // namespace vistrel
