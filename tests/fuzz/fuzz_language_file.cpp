// Feeds arbitrary bytes to the language file reader as a file's whole content. Checks that the
// lines hold no line ends and decode one character per byte, that applying the file to controls
// named by its own lines never reads past the end nor gives a text over 255 characters, and that
// the lines survive the template writer and the reader unchanged.
#include "i18n/cp1250.h"
#include "i18n/language_file.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace vistrel::i18n;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    const std::vector<QByteArray> raw = splitLines(bytes);
    QStringList lines;
    for (const QByteArray& line : raw) {
        if (line.contains('\r') || line.contains('\n') || line.contains('\0'))
            std::abort();
        const QString text = decodeCp1250(line);
        if (text.size() != line.size())
            std::abort();
        lines << text;
    }
    if (lines != decodeLines(bytes))
        std::abort();

    // Controls named by the file's own lines, with every mix of caption and hint.
    std::vector<TextTarget> targets;
    for (qsizetype i = 0; i < lines.size() && i < 16; ++i)
        targets.push_back({lines[i], i % 3 != 1, i % 3 != 2});
    const TextPlan plan = planTexts(lines, targets);
    for (const TextChange& change : plan.changes)
        if (change.target >= targets.size() || change.text.size() > kMaxTextLength)
            std::abort();

    // Written and read again, each line comes back as the code page holds it.
    QStringList expected;
    for (const QString& line : lines)
        expected << decodeCp1250(encodeCp1250(line));
    if (decodeLines(encodeLines(lines)) != expected)
        std::abort();
    return 0;
}
