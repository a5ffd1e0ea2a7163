// Feeds arbitrary bytes to the batch's readers of outside text: as a file name, which must come
// back as the very same bytes, and as a resume manifest, whose entries must survive being
// written and read again.
#include "batch/file_names.h"
#include "batch/resume_manifest.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString name = vistrel::batch::nameFromBytes(bytes);
    if (vistrel::batch::bytesOfName(name) != bytes)
        std::abort();
    // The name holds raw bytes exactly when the bytes are not valid UTF-8. A leading byte order
    // mark is a character of the name like any other (fromUtf8 would drop it).
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = utf8(bytes);
    const bool validUtf8 = !utf8.hasError() && decoded.toUtf8() == bytes;
    if (vistrel::batch::holdsRawBytes(name) == validUtf8 && !bytes.contains('\0'))
        std::abort();

    const auto entries = vistrel::batch::parseManifest(bytes);
    if (vistrel::batch::parseManifest(vistrel::batch::manifestText(entries)) != entries)
        std::abort();
    return 0;
}
