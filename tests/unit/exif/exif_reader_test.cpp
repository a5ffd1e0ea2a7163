// The EXIF reader's text, version and summary, and the GPS texts and map address derived from
// them, on blocks built here.
#include "exif/exif_reader.h"
#include "exif/exif_state.h"
#include "exif/gps_texts.h"
#include "exif_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Both printers stand in the global namespace beside the Qt types, where gtest finds them by
// argument-dependent lookup. A list goes out one item a line, so long texts can be compared by
// eye.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list)
        *out << "\n  \"" << text.toStdString() << '"';
    *out << " }";
}

using namespace vistrel;
using namespace vistrel::exif;
using test::TiffDirectory;

namespace {

constexpr char kBase[] = "https://maps.example";

// 5000 bytes show as "4k" in the summaries: 5000 / 1024 is 4.88 and the fraction is dropped. The
// modification date is fixed so that the File Date line can be foretold.
const FileFacts kFacts{QStringLiteral("photo.jpg"), 5000, QDateTime(QDate(2024, 3, 5), QTime(10, 0))};

// A GPS directory with the four position lines in the usual order.
void addPosition(TiffDirectory& gps, const char* latRef, std::vector<TiffDirectory::Rational> lat, const char* lonRef,
                 std::vector<TiffDirectory::Rational> lon) {
    gps.bytes(0x0000, {2, 2, 0, 0});
    gps.ascii(0x0001, latRef).rationals(0x0002, lat).ascii(0x0003, lonRef).rationals(0x0004, lon);
}

// Reads a file as if it had the given name. The name decides the container, so the same bytes may
// be read or passed over, and the C locale keeps dates and decimal points independent of the
// machine.
ExifRecord readJpeg(const Bytes& file, const QString& name = QStringLiteral("photo.jpg")) {
    FileFacts facts = kFacts;
    facts.fileName = name;
    return readExif(file, containerFor(name), facts, QLocale::c());
}

// One picture file with what the reader and the GPS texts should make of it. The bytes come from a
// function, so they are built when the case runs; gpsLines is the part of lines that deriveGps
// should pick out, and gpsEnabled is compared with its hasLatitude.
struct FixtureCase {
    const char* name;
    QString fileName;
    std::function<Bytes()> file;
    bool hasExif;
    QStringList lines; // the whole EXIF text, in order
    QStringList gpsLines;
    QString latitude;
    QString longitude;
    QString map;
    bool gpsEnabled;
};

// A JPEG whose first directory holds a text, a pointer to the GPS directory and another text. The
// last one, added after the pointer, shows that the reader goes through the GPS directory and then
// carries on with the first. big selects the byte order.
Bytes gpsFile(const char* latRef, std::vector<TiffDirectory::Rational> lat, const char* lonRef,
              std::vector<TiffDirectory::Rational> lon, bool big = false) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Phone");
    addPosition(ifd0.sub(0x8825), latRef, lat, lonRef, lon);
    ifd0.ascii(0x0131, "Camera 1.0");
    return test::jpegWithExif(ifd0.tiff(big));
}

// The GPSInfo line's value is the GPS directory's offset: IFD0 at 8 holds 3 entries
// (2 + 36 + 4 bytes), then "Phone\0" (6 bytes, too long for the field) at 50, then the GPS
// directory at 56.
std::vector<FixtureCase> fixtureCases() {
    const QStringList northEastGps = {
        QStringLiteral("GPSInfo = 56"),
        QStringLiteral("GPSVersion ID = 2, 2, 0, 0"),
        QStringLiteral("GPSLatitude Ref = N"),
        QStringLiteral("GPSLatitude = 49 Degrees 12 Minutes 31 Seconds"),
        QStringLiteral("GPSLongitude Ref = E"),
        QStringLiteral("GPSLongitude = 16 Degrees 35 Minutes 20 Seconds"),
    };
    QStringList northEastLines = QStringList{QStringLiteral("Make = Phone")} + northEastGps;
    northEastLines << QStringLiteral("Software = Camera 1.0");

    std::vector<FixtureCase> cases;
    cases.push_back({"north east", QStringLiteral("photo.jpg"),
                     [] { return gpsFile("N", {{49, 1}, {12, 1}, {3080, 100}}, "E", {{16, 1}, {35, 1}, {20, 1}}); },
                     true, northEastLines, northEastGps, QStringLiteral("49+12+31+"), QStringLiteral("16+35+20"),
                     QStringLiteral("https://maps.example/maps?q=49+12+31+16+35+20"), true});
    cases.push_back({"north east big-endian", QStringLiteral("photo.jpeg"),
                     [] {
                         return gpsFile("N", {{49, 1}, {12, 1}, {3080, 100}}, "E", {{16, 1}, {35, 1}, {20, 1}}, true);
                     },
                     true, northEastLines, northEastGps, QStringLiteral("49+12+31+"), QStringLiteral("16+35+20"),
                     QStringLiteral("https://maps.example/maps?q=49+12+31+16+35+20"), true});
    cases.push_back({"south west", QStringLiteral("rio.JPG"),
                     [] { return gpsFile("S", {{33, 1}, {51, 1}, {54, 1}}, "W", {{58, 1}, {23, 1}, {13, 1}}); },
                     true,
                     {QStringLiteral("Make = Phone"), QStringLiteral("GPSInfo = 56"),
                      QStringLiteral("GPSVersion ID = 2, 2, 0, 0"), QStringLiteral("GPSLatitude Ref = S"),
                      QStringLiteral("GPSLatitude = 33 Degrees 51 Minutes 54 Seconds"),
                      QStringLiteral("GPSLongitude Ref = W"),
                      QStringLiteral("GPSLongitude = 58 Degrees 23 Minutes 13 Seconds"),
                      QStringLiteral("Software = Camera 1.0")},
                     {QStringLiteral("GPSInfo = 56"), QStringLiteral("GPSVersion ID = 2, 2, 0, 0"),
                      QStringLiteral("GPSLatitude Ref = S"),
                      QStringLiteral("GPSLatitude = 33 Degrees 51 Minutes 54 Seconds"),
                      QStringLiteral("GPSLongitude Ref = W"),
                      QStringLiteral("GPSLongitude = 58 Degrees 23 Minutes 13 Seconds")},
                     QStringLiteral("33+51+54+"), QStringLiteral("58+23+13"),
                     QStringLiteral("https://maps.example/maps?q=-33+51+54+-58+23+13"), true});
    {
        FixtureCase zero{"zero seconds", QStringLiteral("photo.jpe"),
                         [] { return gpsFile("N", {{49, 1}, {1234, 100}, {0, 1}}, "E", {{16, 1}, {3550, 100}, {0, 1}}); },
                         true, {}, {}, QStringLiteral("49+12+20+"), QStringLiteral("16+35+30"),
                         QStringLiteral("https://maps.example/maps?q=49+12+20+16+35+30"), true};
        zero.gpsLines = {QStringLiteral("GPSInfo = 56"), QStringLiteral("GPSVersion ID = 2, 2, 0, 0"),
                         QStringLiteral("GPSLatitude Ref = N"),
                         QStringLiteral("GPSLatitude = 49 Degrees 12 Minutes 20 Seconds"),
                         QStringLiteral("GPSLongitude Ref = E"),
                         QStringLiteral("GPSLongitude = 16 Degrees 35 Minutes 30 Seconds")};
        zero.lines = QStringList{QStringLiteral("Make = Phone")} + zero.gpsLines;
        zero.lines << QStringLiteral("Software = Camera 1.0");
        cases.push_back(zero);
    }
    {
        // Phones: signed rationals, each position before its reference, a western longitude
        // stored negative as well as with its "W".
        const QStringList gpsLines = {QStringLiteral("GPSInfo = 56"),
                                      QStringLiteral("GPSLatitude = 60 Degrees 8 Minutes 48 Seconds"),
                                      QStringLiteral("GPSLatitude Ref = N"),
                                      QStringLiteral("GPSLongitude = -10 Degrees 30 Minutes 15 Seconds"),
                                      QStringLiteral("GPSLongitude Ref = W")};
        for (bool big : {false, true}) {
            FixtureCase phone{big ? "signed rationals out of order, big-endian" : "signed rationals out of order",
                              QStringLiteral("phone.jpg"),
                              [big] {
                                  TiffDirectory ifd0;
                                  ifd0.ascii(0x010F, "Phone");
                                  ifd0.sub(0x8825)
                                      .srationals(0x0002, {{60, 1}, {8, 1}, {4814, 100}})
                                      .ascii(0x0001, "N")
                                      .srationals(0x0004, {{-10, 1}, {30, 1}, {15, 1}})
                                      .ascii(0x0003, "W");
                                  ifd0.ascii(0x0131, "Camera 1.0");
                                  return test::jpegWithExif(ifd0.tiff(big));
                              },
                              true, {}, gpsLines, QStringLiteral("60+8+48+"), QStringLiteral("-10+30+15"),
                              QStringLiteral("https://maps.example/maps?q=60+8+48+-10+30+15"), true};
            phone.lines = QStringList{QStringLiteral("Make = Phone")} + gpsLines;
            phone.lines << QStringLiteral("Software = Camera 1.0");
            cases.push_back(phone);
        }
    }
    cases.push_back({"long text with a control character", QStringLiteral("photo.jpg"),
                     [] {
                         TiffDirectory ifd0;
                         ifd0.ascii(0x010E, "Sea\tview " + std::string(60, 'x'));
                         return test::jpegWithExif(ifd0.tiff());
                     },
                     true,
                     {QStringLiteral("Image Description = Sea.view ") + QString(41, QLatin1Char('x'))},
                     {}, QString(), QString(), QStringLiteral("https://maps.example/maps?q="), false});
    cases.push_back({"EXIF without GPS, sub-directory after its pointer, IFD1 left out", QStringLiteral("a.jpg"),
                     [] {
                         TiffDirectory ifd0;
                         ifd0.ascii(0x010F, "Cam");
                         ifd0.sub(0x8769).undefined(0x9000, "0230").shorts(0x8827, {100}).rationals(0x829A, {{1, 125}});
                         ifd0.shorts(0x0112, {1});
                         ifd0.ifd1 = std::make_unique<TiffDirectory>();
                         ifd0.ifd1->ascii(0x010F, "Thumbnail maker");
                         return test::jpegWithExif(ifd0.tiff());
                     },
                     true,
                     {QStringLiteral("Make = Cam"), QStringLiteral("Exif Offset = 50"),
                      QStringLiteral("Exif Version = 0230"), QStringLiteral("ISOSpeed Ratings = 100"),
                      QStringLiteral("Exposure Time = 1/125"), QStringLiteral("Orientation = 1")},
                     {}, QString(), QString(), QStringLiteral("https://maps.example/maps?q="), false});
    cases.push_back({"only the latitude reference", QStringLiteral("a.jpg"),
                     [] {
                         TiffDirectory ifd0;
                         ifd0.sub(0x8825).ascii(0x0001, "N");
                         return test::jpegWithExif(ifd0.tiff());
                     },
                     true, {QStringLiteral("GPSInfo = 26"), QStringLiteral("GPSLatitude Ref = N")},
                     {QStringLiteral("GPSInfo = 26"), QStringLiteral("GPSLatitude Ref = N")},
                     QStringLiteral("GPSLatitude Ref = N"), QString(),
                     QStringLiteral("https://maps.example/maps?q=GPSLatitude Ref = N"), true});
    cases.push_back({"no EXIF block", QStringLiteral("a.jpg"), [] { return test::plainJpeg(); }, false, {}, {},
                     QString(), QString(), QStringLiteral("https://maps.example/maps?q="), false});
    cases.push_back({"JPEG with GPS named .png", QStringLiteral("a.png"),
                     [] { return gpsFile("N", {{1, 1}, {2, 1}, {3, 1}}, "E", {{4, 1}, {5, 1}, {6, 1}}); }, false, {},
                     {}, QString(), QString(), QStringLiteral("https://maps.example/maps?q="), false});
    cases.push_back({"pointer loops are cut", QStringLiteral("a.jpg"),
                     [] {
                         TiffDirectory ifd0;
                         ifd0.raw(0x8825, 4, 1, 8); // the GPS directory is IFD0 itself
                         ifd0.raw(0x8769, 4, 1, 8);
                         return test::jpegWithExif(ifd0.tiff());
                     },
                     true, {QStringLiteral("GPSInfo = 8"), QStringLiteral("Exif Offset = 8")},
                     {QStringLiteral("GPSInfo = 8")}, QString(), QString(),
                     QStringLiteral("https://maps.example/maps?q="), false});
    return cases;
}

TEST(ExifReader, FixturesGiveTheirTextGpsTextsAndMapAddress) {
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.name);
        const ExifRecord record = readJpeg(c.file(), c.fileName);
        EXPECT_EQ(record.hasExif, c.hasExif);
        EXPECT_TRUE(record.error.isEmpty()) << record.error.toStdString();
        EXPECT_EQ(record.lines, c.lines);
        const GpsTexts gps = deriveGps(record.lines);
        EXPECT_EQ(gps.lines, c.gpsLines);
        EXPECT_EQ(gps.latitude, c.latitude);
        EXPECT_EQ(gps.longitude, c.longitude);
        EXPECT_EQ(gps.hasLatitude, c.gpsEnabled);
        EXPECT_EQ(mapAddress(QString::fromLatin1(kBase), gps), c.map);
    }
}

TEST(ExifReader, TextStartsEveryLineWithCrLf) {
    const ExifRecord record = readJpeg(gpsFile("N", {{1, 1}, {2, 1}, {3, 1}}, "E", {{4, 1}, {5, 1}, {6, 1}}));
    const QString text = record.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\nMake = Phone\r\nGPSInfo = ")));
    // Split as the editor does: the first line is empty, the GPS texts come out the same.
    EXPECT_EQ(deriveGps(text.split(QStringLiteral("\r\n"))).latitude, QStringLiteral("1+2+3+"));
}

TEST(ExifReader, BrokenBlocksAreFoundButReportAnError) {
    // 0xF0 places the directory at 240 in a block of 8 bytes; a count of 200 asks for 200 x 12 =
    // 2400 bytes of entries where 2 are left; and 3 bytes are too few for the 8-byte header.
    const std::vector<std::pair<const char*, Bytes>> broken = {
        {"no byte order mark", test::jpegWithExif(Bytes{'X', 'X', 42, 0, 8, 0, 0, 0})},
        {"IFD0 beyond the block", test::jpegWithExif(Bytes{'I', 'I', 42, 0, 0xF0, 0, 0, 0})},
        {"entries beyond the block", test::jpegWithExif(Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 200, 0, 1, 2})},
        {"header cut short", test::jpegWithExif(Bytes{'I', 'I', 42})},
    };
    for (const auto& [name, file] : broken) {
        SCOPED_TRACE(name);
        const ExifRecord record = readJpeg(file, QStringLiteral("broken.jpg"));
        // hasExif tells that a block was found, not that it could be read: error carries the
        // failure, and the summary shrinks to the file name and that message.
        EXPECT_TRUE(record.hasExif);
        EXPECT_FALSE(record.error.isEmpty());
        EXPECT_TRUE(record.lines.isEmpty());
        ASSERT_EQ(record.summary.size(), 2);
        EXPECT_EQ(record.summary[0], QStringLiteral("File Name: broken.jpg"));
        EXPECT_EQ(record.summary[1], QStringLiteral("Exif Error: ") + record.error);
    }
}

TEST(ExifReader, OutOfBlockValueIsShownWithoutStoppingTheText) {
    TiffDirectory ifd0;
    // The first entry claims 100 bytes at an offset far outside the block. What its line says is
    // left open; what counts is that it is there and that the next entry is still read.
    ifd0.raw(0x010E, 2, 100, 0xFFFFFF00).ascii(0x010F, "Cam");
    const ExifRecord record = readJpeg(test::jpegWithExif(ifd0.tiff()));
    EXPECT_TRUE(record.error.isEmpty());
    ASSERT_EQ(record.lines.size(), 2);
    EXPECT_EQ(record.lines[1], QStringLiteral("Make = Cam"));
}

// A little-endian TIFF whose main directory holds `entries` entries of undefined type that all
// name the same region of `regionBytes` bytes of "a".
Bytes tiffNamingOneRegion(int entries, std::uint32_t regionBytes) {
    Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const auto le = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    le(std::uint32_t(entries), 2);
    const std::uint32_t region = 8 + 2 + 12 * std::uint32_t(entries) + 4;
    for (int i = 0; i < entries; ++i) {
        le(0xC000 + std::uint32_t(i), 2);
        le(7, 2);
        le(regionBytes, 4);
        le(region, 4);
    }
    le(0, 4);
    out.insert(out.end(), regionBytes, 'a');
    return out;
}

TEST(ExifReader, EntriesNamingOneLargeRegionShowTheirStartEach) {
    // 4096 entries over the same 1 MB: each value is a text, shown by its first characters,
    // without the whole region being looked at again for every entry.
    const Bytes tiff = tiffNamingOneRegion(4096, 1 << 20);
    const ExifRecord record = readExif(tiff, Container::Tiff, kFacts, QLocale::c());
    EXPECT_TRUE(record.error.isEmpty()) << record.error.toStdString();
    ASSERT_EQ(record.lines.size(), 4096);
    EXPECT_EQ(record.lines.front(), QStringLiteral("Unknown0xc000 = ") + QString(50, u'a'));
    EXPECT_EQ(record.lines.back(), QStringLiteral("Unknown0xcfff = ") + QString(50, u'a'));
}

TEST(ExifReader, CancelFlagStopsTheReading) {
    const Bytes tiff = tiffNamingOneRegion(64, 4096);
    std::atomic<bool> cancel{true};
    const ExifRecord cancelled = readExif(tiff, Container::Tiff, kFacts, QLocale::c(), &cancel);
    EXPECT_TRUE(cancelled.hasExif);
    EXPECT_EQ(cancelled.error, QStringLiteral("Reading the EXIF data was cancelled"));
    EXPECT_TRUE(cancelled.lines.isEmpty());
    cancel = false;
    EXPECT_EQ(readExif(tiff, Container::Tiff, kFacts, QLocale::c(), &cancel).lines.size(), 64);
}

TEST(ExifReader, ContainerFollowsTheExtensionInLowerCase) {
    const std::pair<const char*, Container> cases[] = {
        {"a.jpg", Container::Jpeg},  {"a.JPEG", Container::Jpeg}, {"a.Jpe", Container::Jpeg},
        {"a.tif", Container::Tiff},  {"a.TIFF", Container::Tiff}, {"a.nef", Container::Tiff},
        {"a.png", Container::None},  {"a.bmp", Container::None},  {"jpg", Container::None},
    };
    for (const auto& [name, container] : cases)
        EXPECT_EQ(containerFor(QString::fromLatin1(name)), container) << name;
}

TEST(ExifReader, TiffFileIsReadAsItsOwnBlock) {
    TiffDirectory ifd0;
    ifd0.ascii(0x010F, "Nikon");
    // Two entries end at 8 + 2 + 24 + 4 = 38, and "Nikon" with its closing zero takes 6 bytes, too
    // many for the entry, so it is stored there and the sub-directory follows at 44. Without a
    // JPEG around it, the offsets count from the start of the file.
    ifd0.sub(0x014A).shorts(0x0100, {6000});
    const Bytes tiff = ifd0.tiff(true);
    const ExifRecord record = readExif(tiff, Container::Tiff, kFacts, QLocale::c());
    EXPECT_TRUE(record.hasExif);
    EXPECT_EQ(record.lines, (QStringList{QStringLiteral("Make = Nikon"), QStringLiteral("Sub IFDs = 44"),
                                         QStringLiteral("Image Width = 6000")}));
    // A JPEG named .tif has no TIFF header: no EXIF.
    EXPECT_FALSE(readExif(test::plainJpeg(), Container::Tiff, kFacts, QLocale::c()).hasExif);
}

TEST(ExifReader, TitlesGetABlankBeforeACapitalAfterANonCapital) {
    // In ExifVersion the V follows an f and gets a blank; in GPSLatitude the L follows a capital S
    // and gets none. Digits take no blank in front, so In35mm stays together.
    const std::pair<const char*, const char*> cases[] = {
        {"GPSLatitude", "GPSLatitude"},       {"GPSLatitudeRef", "GPSLatitude Ref"},
        {"GPSInfo", "GPSInfo"},               {"ExifVersion", "Exif Version"},
        {"ISOSpeedRatings", "ISOSpeed Ratings"}, {"FocalLengthIn35mmFilm", "Focal Length In35mm Film"},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(titleOf(QString::fromLatin1(name)), QString::fromLatin1(title));
}

// A block with every value the summary shows.
Bytes fullSummaryFile(bool withExposureTime, std::pair<std::int32_t, std::int32_t> shutter, TiffDirectory::Rational focal) {
    TiffDirectory ifd0;
    // Longer than the summary shows: the make is cut to 32 characters, which ends it at "very
    // lon".
    ifd0.ascii(0x010F, "Maker of cameras with a very long name indeed").ascii(0x0110, "Model 7");
    // Both dates are given so that the choice shows: the summary takes the one from the
    // sub-directory, cut to 20 characters, which keeps the blank after the time.
    ifd0.ascii(0x0132, "2020:01:01 00:00:00");
    TiffDirectory& exif = ifd0.sub(0x8769);
    exif.undefined(0x9000, "0231").ascii(0x9003, "2024:05:06 07:08:09 extra");
    if (withExposureTime)
        exif.rationals(0x829A, {{1, 125}});
    // Without an exposure time, the summary works it out as 2 to the power of minus the shutter
    // value: 7/1 gives 1/128 = 0.0078 seconds, and 0/1 gives 1 second. With both present, the
    // stored 1/125 is shown.
    exif.srationals(0x9201, {shutter}).rationals(0x829D, {{18, 10}}).shorts(0x8827, {100, 200});
    exif.rationals(0x920A, {focal}).shorts(0x9209, {0x19}).longs(0xA002, {4000}).longs(0xA003, {3000});
    return test::jpegWithExif(ifd0.tiff());
}

TEST(ExifSummary, LinesFollowTheLocale) {
    struct Case {
        const char* name;
        QLocale locale;
        bool exposureTime;
        std::pair<std::int32_t, std::int32_t> shutter;
        TiffDirectory::Rational focal;
        QString date, exposure, focalLine, fNumber;
    };
    // The focal length has two decimals and is padded to five characters, so 4.35 gets a second
    // blank in front and 12.50 does not. The decimal sign and the file date follow the locale
    // passed in, while the photo date stays as stored.
    const Case cases[] = {
        {"point", QLocale(QLocale::English, QLocale::UnitedStates), true, {7, 1}, {435, 100}, "3/5/24",
         "Exposure Time: 1/125 sec", "Focal Length:  4.35 mm", "FNumber: F1.8"},
        {"comma", QLocale(QLocale::German, QLocale::Germany), true, {7, 1}, {435, 100}, "05.03.24",
         "Exposure Time: 1/125 sec", "Focal Length:  4,35 mm", "FNumber: F1,8"},
        {"comma, shutter speed", QLocale(QLocale::German, QLocale::Germany), false, {7, 1}, {1250, 100}, "05.03.24",
         "Exposure Time: 0,0078 sec (1/128)", "Focal Length: 12,50 mm", "FNumber: F1,8"},
        {"point, slow shutter", QLocale(QLocale::English, QLocale::UnitedStates), false, {0, 1}, {50, 1}, "3/5/24",
         "Exposure Time: 1.0000 sec", "Focal Length: 50.00 mm", "FNumber: F1.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExifRecord record =
            readExif(fullSummaryFile(c.exposureTime, c.shutter, c.focal), Container::Jpeg, kFacts, c.locale);
        EXPECT_EQ(record.version, QStringLiteral("0231"));
        const QStringList expected = {
            QStringLiteral("File Name: photo.jpg"),
            QStringLiteral("File Size: 4k"),
            QStringLiteral("File Date: ") + c.date,
            QStringLiteral("Photo Date: 2024:05:06 07:08:09 "),
            QStringLiteral("Make (Model): Maker of cameras with a very lon (Model 7)"),
            QStringLiteral("Dimensions: 4000 x 3000"),
            c.exposure,
            c.focalLine,
            c.fNumber,
            QStringLiteral("ISO: 100, 200"),
            QStringLiteral("Flash: Yes"),
        };
        EXPECT_EQ(record.summary, expected);
        EXPECT_EQ(record.summaryText(), expected.join(QStringLiteral("\r\n")));
    }
}

// The lines after the flash: lens, orientation, artist, copyright and the position in signed
// decimal degrees; the aperture from its APEX value when there is no f-number.
TEST(ExifSummary, LensOrientationAuthorsAndPosition) {
    struct Case {
        const char* name;
        std::function<void(TiffDirectory&, TiffDirectory&)> tags; // IFD0, EXIF directory
        QStringList tail;                                         // the lines after "Flash: No"
    };
    const Case cases[] = {
        {"all of them",
         [](TiffDirectory& ifd0, TiffDirectory& exif) {
             ifd0.shorts(0x0112, {6}).ascii(0x013B, "Jana Novak").ascii(0x8298, "(c) 2026");
             exif.ascii(0xA434, "Lens 24-70mm ");
             addPosition(ifd0.sub(0x8825), "S", {{33, 1}, {51, 1}, {54, 1}}, "W",
                         {{151, 1}, {1250, 100}, {0, 1}});
         },
         {"Lens: Lens 24-70mm", "Orientation: Rotate 90 CW", "Artist: Jana Novak", "Copyright: (c) 2026",
          "GPS Position: -33.865000, -151.208333"}},
        {"orientation out of range is shown as its number",
         [](TiffDirectory& ifd0, TiffDirectory&) { ifd0.shorts(0x0112, {9}); },
         {"Orientation: 9"}},
        // A latitude without its longitude gives no position line.
        {"half a position",
         [](TiffDirectory& ifd0, TiffDirectory&) {
             ifd0.sub(0x8825).ascii(0x0001, "N").rationals(0x0002, {{49, 1}, {12, 1}, {31, 1}});
         },
         {}},
        {"aperture value without f-number",
         [](TiffDirectory&, TiffDirectory& exif) {
             exif.rationals(0x9202, {{4, 1}});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiffDirectory ifd0;
        TiffDirectory& exif = ifd0.sub(0x8769);
        exif.undefined(0x9000, "0231");
        c.tags(ifd0, exif);
        const ExifRecord record = readJpeg(test::jpegWithExif(ifd0.tiff()));
        const qsizetype flash = record.summary.indexOf(QStringLiteral("Flash: No"));
        ASSERT_GE(flash, 0);
        EXPECT_EQ(record.summary.mid(flash + 1), c.tail);
        if (QString::fromLatin1(c.name).startsWith(QLatin1String("aperture")))
            EXPECT_TRUE(record.summary.contains(QStringLiteral("FNumber: F4.0")));
    }
}

TEST(ExifInfoMessage, ProfileNameGoesBeforeTheAuthorsAndPosition) {
    ExifRecord record;
    record.version = QStringLiteral("0231");
    record.summary =
        QStringList{QStringLiteral("File Name: a.jpg"), QStringLiteral("Flash: No"),
                    QStringLiteral("Artist: J"), QStringLiteral("GPS Position: 1.000000, 2.000000")};
    EXPECT_EQ(
        infoMessage(record, QStringLiteral("Display P3")),
        QStringLiteral("EXIF version: 0231\rFile Name: a.jpg\r\nFlash: No\r\nColour Profile: Display P3\r\n"
                       "Artist: J\r\nGPS Position: 1.000000, 2.000000"));
    record.summary.removeLast();
    record.summary.removeLast();
    EXPECT_TRUE(infoMessage(record, QStringLiteral("sRGB"))
                    .endsWith(QStringLiteral("Flash: No\r\nColour Profile: sRGB")));
    EXPECT_FALSE(infoMessage(record).contains(QStringLiteral("Colour Profile")));
}

// Without recorded dimensions there is no "Dimensions: 0 x 0" line either.
TEST(ExifSummary, MissingTagsLeaveTheirLinesOutOrEmpty) {
    TiffDirectory ifd0;
    ifd0.ascii(0x0132, "2019:02:03 04:05:06");
    const ExifRecord record = readJpeg(test::jpegWithExif(ifd0.tiff()));
    EXPECT_EQ(record.version, QString());
    EXPECT_EQ(record.summary,
              (QStringList{QStringLiteral("File Name: photo.jpg"), QStringLiteral("File Size: 4k"),
                           QStringLiteral("File Date: ") +
                               QLocale::c().toString(kFacts.modified.date(), QLocale::ShortFormat),
                           QStringLiteral("Photo Date: 2019:02:03 04:05:06"),
                           QStringLiteral("Make (Model):  ()"), QStringLiteral("Flash: No")}));
}

} // namespace

namespace {

TEST(ExifInfoMessage, VersionPartIsCutToTwentyCharacters) {
    // The 20 characters count the label too: "EXIF version: " takes 14, which leaves 6 for the
    // version, so 02301234 becomes 023012. The carriage return comes after the cut.
    const std::pair<const char*, const char*> cases[] = {
        {"0230", "EXIF version: 0230\r"},
        {"02301234", "EXIF version: 023012\r"},
        {"", "EXIF version: \r"},
    };
    for (const auto& [version, start] : cases) {
        ExifRecord record;
        record.version = QString::fromLatin1(version);
        record.summary = QStringList{QStringLiteral("File Name: a.jpg"), QStringLiteral("Flash: No")};
        EXPECT_EQ(infoMessage(record), QString::fromLatin1(start) + QStringLiteral("File Name: a.jpg\r\nFlash: No"));
    }
}

} // namespace
