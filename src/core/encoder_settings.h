#pragma once
// The JPEG encoder the settings choose: the editor's (probe, readouts, graph, fit to size and
// Save) and the batch's, each from its own keys.
#include "core/encode_format.h"
#include "core/jpeg_codec.h"

namespace vistrel {

class SettingsStore;

// The subsampling a setting's number stands for: 422 and 444 as written, anything else 4:2:0.
ChromaSubsampling subsamplingFromSetting(int value);
// The number a setting stores for a subsampling: 420, 422 or 444.
int subsamplingSetting(ChromaSubsampling subsampling);

// The subsampling as the windows list it: "4:2:0", "4:2:2", "4:4:4".
const char* subsamplingLabel(ChromaSubsampling subsampling);

JpegEncoding editorEncoding(const SettingsStore& settings);
// The editor's effort of the other encoders ("avifspeed", "jxleffort", clamped to their ranges).
EncodeEffort editorEffort(const SettingsStore& settings);
JpegEncoding batchEncoding(const SettingsStore& settings);

} // namespace vistrel
