// Feeds arbitrary bytes to the font record reader twice: as the text of "font.ini" and as a
// record value. Checks that every applied font is drawable-sane and survives a write/read of its
// record unchanged.
#include "imaging/font_record.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const vistrel::StampFont& font) {
    if (font.charset < 0 || font.charset > 255 || font.style < 0 || font.style > 15 || font.pointSize < 1)
        std::abort();
    // The record of a font read back into a default font gives the same font.
    vistrel::StampFont again;
    vistrel::applyFontRecord(vistrel::fontRecordValue(font), again);
    if (!(again == font))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    vistrel::StampFont fromFile;
    vistrel::applyFontRecord(vistrel::fontRecordValueOfIniText(bytes), fromFile);
    check(fromFile);

    vistrel::StampFont fromValue;
    vistrel::applyFontRecord(QString::fromUtf8(bytes), fromValue);
    check(fromValue);
    return 0;
}
