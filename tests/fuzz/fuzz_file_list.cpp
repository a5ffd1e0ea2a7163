// Feeds arbitrary bytes to the reader of --files-from lists, both ways separated: every path it
// gives is absolute and clean, relative ones lie below the base, and there are never more paths
// than entries in the list.
#include "batch/file_list.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString base = QStringLiteral("/base/folder");
    for (const bool nul : {false, true}) {
        const QStringList files = vistrel::batch::parseFileList(bytes, nul, base);
        if (files.size() > bytes.count(nul ? '\0' : '\n') + 1)
            std::abort();
        for (const QString& file : files) {
            if (!file.startsWith(QLatin1Char('/')) || QDir::cleanPath(file) != file || file.contains(QLatin1String("/../")) ||
                file.endsWith(QLatin1String("/..")))
                std::abort();
        }
    }
    return 0;
}
