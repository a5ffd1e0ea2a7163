// Feeds arbitrary bytes to the EXIF reader, both as a JPEG (the block in an APP1 segment) and as
// a TIFF file, and derives the GPS texts from whatever it reads: any input must give a record,
// never a crash, a hang or an unbounded allocation.
#include "exif/exif_reader.h"
#include "exif/gps_texts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vistrel::ByteView bytes(data, size);
    const vistrel::exif::FileFacts facts{QStringLiteral("fuzz.jpg"), qint64(size), QDateTime()};
    for (const auto container : {vistrel::exif::Container::Jpeg, vistrel::exif::Container::Tiff}) {
        const vistrel::exif::ExifRecord record = vistrel::exif::readExif(bytes, container, facts, QLocale::c());
        const vistrel::exif::GpsTexts gps = vistrel::exif::deriveGps(record.lines);
        (void)vistrel::exif::mapAddress(QStringLiteral("https://maps.example"), gps);
        (void)record.text();
    }
    return 0;
}
