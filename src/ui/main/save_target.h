#pragma once
// What Save and the exports write, from the name the user typed, and the name they propose.
// Pure name work: no dialog, no file is touched.
#include "core/encode_format.h"
#include "editor/editor_types.h"

#include <QString>

#include <optional>

namespace vistrel {

struct SaveTarget {
    QString path;         // the file written
    OutputFormat written; // the probe's file as it is, or the output decompressed
    // The format the probe's file must be in (the chooser follows it); nothing for BMP and PNG.
    std::optional<EncodeFormat> probeFormat;
};

// The extension of a typed name chooses what is written when it names a format the editor
// writes (.jpg/.jpeg, .webp, .avif: the probe's file in that format; .png, .bmp: the output
// decompressed). Any other name gets the extension of what the command writes added: the
// probe's file in `current` for Save, the BMP or PNG for the exports.
SaveTarget saveTargetFor(const QString& typed, OutputFormat command, EncodeFormat current);

// "name-<format>.<ext>": the picture's name without its extension (`stem`), the format's name
// and extension, in `folder` (which ends without a separator).
QString proposedSaveName(const QString& folder, const QString& stem, OutputFormat command,
                         EncodeFormat current);

// The extension and format name of what a command writes: ".jpg" and "jpeg", ".png" and "png" ...
QString writtenExtension(OutputFormat written, EncodeFormat current);

} // namespace vistrel
