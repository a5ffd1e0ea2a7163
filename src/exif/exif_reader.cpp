/*
 * Turns the EXIF block of a JPEG or TIFF file into lines of text, one for an entry, and a short
 * summary. The block is located first, then wrapped in Block, whose reads are checked against its
 * size, and walked by Reader from the main directory into the sub-directories. Reader fills the
 * record's lines and values in the same pass, and composeSummary turns the values into readable
 * lines afterwards. A structural failure travels as a Broken exception: inside a sub-directory it
 * costs only that directory, in the main one it becomes the record's error.
 */
#include "exif/exif_reader.h"

#include "exif/exif_tags.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

namespace vistrel::exif {

namespace {

constexpr int kTextCut = 50;          // characters of a text value shown
constexpr int kMaxComponents = 64;    // components of a number list shown
constexpr int kMaxLines = 4096;       // lines of one EXIF text
constexpr int kMaxDepth = 4;          // nesting of sub-directories below IFD0
constexpr int kMaxDirectories = 64;   // directories read from one block
constexpr std::uint32_t kMaxValueBytes = 4096; // bytes of one value looked at
// The bytes one block's reading may look at, entries and values together: four times the line
// cap's worth of the longest texts, a fraction of a second of reading. A hostile block whose
// entries all name the same large region stops here instead of costing seconds per megabyte.
constexpr std::int64_t kWorkBudget = std::int64_t(4) * kMaxLines * kMaxValueBytes;

// A reading failure of the block's structure.
class Broken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum Type : std::uint16_t {
    kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSByte = 6, kUndefined = 7,
    kSShort = 8, kSLong = 9, kSRational = 10, kFloat = 11, kDouble = 12, kIfd = 13,
};

// The result 0 marks an unknown type, which readEntry takes as the sign to skip the entry.
std::uint64_t unitSize(std::uint16_t type) {
    switch (type) {
    case kByte: case kAscii: case kSByte: case kUndefined: return 1;
    case kShort: case kSShort: return 2;
    case kLong: case kSLong: case kFloat: case kIfd: return 4;
    case kRational: case kSRational: case kDouble: return 8;
    default: return 0;
    }
}

// One directory entry whose data lie inside the block.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::size_t data = 0; // offset of the values in the block
};

// A checked view of the TIFF structure. Offsets count from its first byte, multi-byte reads follow
// the block's own byte order, and a read past the end throws Broken.
class Block {
public:
    Block(ByteView bytes) : b_(bytes) {
        if (b_.size() < 8)
            throw Broken("The EXIF block is too short for a TIFF header");
        if (b_[0] == 'I' && b_[1] == 'I')
            little_ = true;
        else if (b_[0] == 'M' && b_[1] == 'M')
            little_ = false;
        else
            throw Broken("The EXIF block has no TIFF byte order mark");
        // This has to come after the byte order mark is evaluated, because u16 depends on little_.
        if (u16(2) != 42)
            throw Broken("The EXIF block's TIFF header is invalid");
    }

    std::size_t size() const { return b_.size(); }
    bool little() const { return little_; }
    // Written as a subtraction so that a huge offset or length cannot wrap round in a sum; the
    // first test keeps the subtraction from going below zero. In a block of 100 bytes, offset 96
    // takes a length of 4 but not 5, and an empty value at offset 100 still fits.
    bool fits(std::uint64_t offset, std::uint64_t length) const {
        return offset <= b_.size() && length <= b_.size() - offset;
    }
    std::uint16_t u16(std::size_t at) const {
        check(at, 2);
        return little_ ? std::uint16_t(b_[at] | b_[at + 1] << 8) : std::uint16_t(b_[at] << 8 | b_[at + 1]);
    }
    std::uint32_t u32(std::size_t at) const {
        check(at, 4);
        // Each byte is widened to 32 unsigned bits first, since shifting a plain int by 24 could
        // run into its sign bit.
        const std::uint32_t a = b_[at], b = b_[at + 1], c = b_[at + 2], d = b_[at + 3];
        return little_ ? (a | b << 8 | c << 16 | d << 24) : (a << 24 | b << 16 | c << 8 | d);
    }
    std::uint8_t u8(std::size_t at) const {
        check(at, 1);
        return b_[at];
    }

private:
    void check(std::size_t at, std::size_t length) const {
        if (!fits(at, length))
            throw Broken("EXIF data at offset " + std::to_string(at) + " lie outside the block");
    }

    ByteView b_;
    bool little_ = true;
};

// Characters of a text value: up to the first NUL when `toNul`, else without trailing NULs.
QString rawText(const Block& block, const Entry& e, bool toNul) {
    QByteArray bytes;
    // The count comes from the file and may claim gigabytes, so both the reservation and the loop
    // stop at kMaxValueBytes.
    bytes.reserve(int(std::min<std::uint32_t>(e.count, kMaxValueBytes)));
    for (std::uint32_t i = 0; i < e.count && i < kMaxValueBytes; ++i) {
        const char c = char(block.u8(e.data + i));
        if (c == 0 && toNul)
            break;
        bytes.append(c);
    }
    while (!bytes.isEmpty() && bytes.back() == 0)
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Latin-1 gives every byte a character, so text that is not valid UTF-8 still shows something.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

// A text as the EXIF text shows it: at most kTextCut characters, controls as ".".
QString shownText(QString text) {
    // Line breaks count as controls too, which keeps a value on its one line of the EXIF text.
    text.truncate(kTextCut);
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char('.');
    return text;
}

// Reads component i, which must be below e.count. Signed types pass through the signed integer of
// their own width: the bytes FF FF give 65535 as kShort and -1 as kSShort. Types that are not
// whole numbers give 0, so callers sort those out first.
qint64 integerAt(const Block& block, const Entry& e, std::uint32_t i) {
    switch (e.type) {
    case kByte: case kUndefined: return block.u8(e.data + i);
    case kSByte: return std::int8_t(block.u8(e.data + i));
    case kShort: return block.u16(e.data + 2 * std::size_t(i));
    case kSShort: return std::int16_t(block.u16(e.data + 2 * std::size_t(i)));
    case kLong: case kIfd: return block.u32(e.data + 4 * std::size_t(i));
    case kSLong: return std::int32_t(block.u32(e.data + 4 * std::size_t(i)));
    default: return 0;
    }
}

// The numerator comes first and the denominator four bytes later. Both are widened to 64 bits, so
// an unsigned value above the signed 32-bit range keeps its size.
std::pair<qint64, qint64> rationalAt(const Block& block, const Entry& e, std::uint32_t i) {
    const std::size_t at = e.data + 8 * std::size_t(i);
    if (e.type == kSRational)
        return {std::int32_t(block.u32(at)), std::int32_t(block.u32(at + 4))};
    return {block.u32(at), block.u32(at + 4)};
}

// A zero denominator gives 0 instead of a division by zero, so 0/0 counts as 0 in the sums built
// on this.
double valueOf(std::pair<qint64, qint64> r) { return r.second == 0 ? 0.0 : double(r.first) / double(r.second); }

double realAt(const Block& block, const Entry& e, std::uint32_t i) {
    switch (e.type) {
    case kRational: case kSRational: return valueOf(rationalAt(block, e, i));
    case kFloat: {
        // The four bytes are put in order as an integer and then copied bit by bit; converting the
        // integer to float would change its value instead.
        const std::uint32_t bits = block.u32(e.data + 4 * std::size_t(i));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    case kDouble: {
        const std::uint64_t first = block.u32(e.data + 8 * std::size_t(i));
        const std::uint64_t second = block.u32(e.data + 8 * std::size_t(i) + 4);
        // In a little-endian block the second word holds the high half.
        const std::uint64_t word = block.little() ? (second << 32 | first) : (first << 32 | second);
        double d;
        std::memcpy(&d, &word, 8);
        return d;
    }
    default: return double(integerAt(block, e, i));
    }
}

// Whether the value reads as text; only the bytes rawText would take are looked at.
bool isPrintable(const Block& block, const Entry& e) {
    // NUL passes, so a padded text still counts as text. The bytes 48 50 51 48 show as "0230",
    // while 1 2 3 0 fail at the first byte and show as the list "1, 2, 3, 0".
    for (std::uint32_t i = 0; i < e.count && i < kMaxValueBytes; ++i) {
        const std::uint8_t c = block.u8(e.data + i);
        if (c != 0 && (c < 32 || c > 126))
            return false;
    }
    return true;
}

// The type and the count of 3 are part of the test because positionValue reads three rationals
// without looking again.
bool isPosition(Directory directory, const Entry& e) {
    // Phones write the positions as signed rationals too.
    if (directory != Directory::Gps || (e.type != kRational && e.type != kSRational) || e.count != 3)
        return false;
    return e.tag == tags::kGpsLatitude || e.tag == tags::kGpsLongitude || e.tag == tags::kGpsDestLatitude ||
           e.tag == tags::kGpsDestLongitude;
}

// Degrees, minutes and seconds, each rounded to a whole number. Seconds of exactly 0 are taken
// from the fraction of the minutes.
QString positionValue(const Block& block, const Entry& e) {
    const double degrees = valueOf(rationalAt(block, e, 0));
    double minutes = valueOf(rationalAt(block, e, 1));
    double seconds = valueOf(rationalAt(block, e, 2));
    // For 48/1, 5150/100, 0/1 the minutes are 51.5: 51 stays as the minutes, the remaining 0.5
    // becomes 30 seconds, and the text is "48 Degrees 51 Minutes 30 Seconds".
    if (seconds == 0.0) {
        const double whole = std::trunc(minutes);
        seconds = (minutes - whole) * 60.0;
        minutes = whole;
    }
    const auto whole = [](double v) { return QString::number(std::llround(std::isfinite(v) ? v : 0.0)); };
    return whole(degrees) + QStringLiteral(" Degrees ") + whole(minutes) + QStringLiteral(" Minutes ") +
           whole(seconds) + QStringLiteral(" Seconds");
}

// The order of the tests matters: text comes first, then GPS positions, and what is left becomes a
// list of numbers. The letters ab, a NUL and cd show as "ab" when the type is kAscii, but as
// "ab.cd" when it is kUndefined, where only trailing NULs are dropped.
QString valueText(const Block& block, Directory directory, const Entry& e) {
    if (e.type == kAscii)
        return shownText(rawText(block, e, true));
    if (e.type == kUndefined && isPrintable(block, e))
        return shownText(rawText(block, e, false));
    if (isPosition(directory, e))
        return positionValue(block, e);
    QStringList parts;
    // A list of 100 shorts shows 64 numbers followed by "...", and a count of 0 gives an empty
    // text.
    const std::uint32_t shown = std::min<std::uint32_t>(e.count, kMaxComponents);
    for (std::uint32_t i = 0; i < shown; ++i) {
        if (e.type == kRational || e.type == kSRational) {
            const auto [n, d] = rationalAt(block, e, i);
            parts << QString::number(n) + QLatin1Char('/') + QString::number(d);
        } else if (e.type == kFloat || e.type == kDouble) {
            parts << QString::number(realAt(block, e, i), 'g', 8);
        } else {
            parts << QString::number(integerAt(block, e, i));
        }
    }
    if (shown < e.count)
        parts << QStringLiteral("...");
    return parts.join(QStringLiteral(", "));
}

// Walks the directories of one block and writes what it finds into the record. The block and the
// record are held by reference and must outlive the reader; cancel may be null. Call readDirectory
// for the main directory first and finishPosition once it has returned.
class Reader {
public:
    Reader(const Block& block, ExifRecord& record, const std::atomic<bool>* cancel)
        : block_(block), record_(record), cancel_(cancel) {}

    void readDirectory(std::uint32_t offset, Directory directory, int depth) {
        // The insertion into visited_ is tested last, so a directory refused for its depth or for
        // the number already read is not marked as visited. An offset seen before is refused,
        // which ends loops of directories that point at each other.
        if (depth > kMaxDepth || visited_.size() >= std::size_t(kMaxDirectories) || !visited_.insert(offset).second)
            return;
        const std::uint16_t count = block_.u16(offset);
        // The whole table is checked before its first entry is read, so a directory cut short adds
        // no lines at all. At offset 8 with 10 entries, the entries take bytes 10 to 129 and the
        // block must have at least 130.
        if (!block_.fits(std::uint64_t(offset) + 2, std::uint64_t(count) * 12))
            throw Broken("An EXIF directory runs past the end of the block");
        for (std::uint16_t i = 0; i < count && record_.lines.size() < kMaxLines && !stopped(); ++i)
            readEntry(offset + 2 + std::size_t(i) * 12, directory, depth);
    }

    // Relaxed order is enough because the flag only asks to stop and guards no other data.
    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

private:
    // True once the block's work budget is spent or the caller cancelled: the lines read so far
    // stand, nothing more is read.
    bool stopped() const { return work_ > kWorkBudget || cancelled(); }

    void readEntry(std::size_t at, Directory directory, int depth) {
        Entry e;
        // An entry is 12 bytes: the tag at 0, the type at 2, the count at 4, and at 8 either the
        // value itself or its offset.
        e.tag = block_.u16(at);
        e.type = block_.u16(at + 2);
        e.count = block_.u32(at + 4);
        const std::uint64_t unit = unitSize(e.type);
        // The entry itself and the bytes of its value that showing it looks at: a text twice
        // (the printable test and the text itself), a list of numbers up to the components shown.
        const bool textLike = e.type == kAscii || e.type == kUndefined;
        // Charged before an entry can be skipped, so entries of unknown types use up the budget
        // too. A text of 10 bytes adds 12 + 20 = 32, and 100 shorts add 12 + 64 * 2 = 140.
        work_ += 12 + (textLike ? 2 * std::int64_t(std::min(e.count, kMaxValueBytes))
                                : std::int64_t(std::min<std::uint32_t>(e.count, kMaxComponents)) * std::int64_t(unit));
        if (unit == 0)
            return; // a type the standard does not know: nothing can be shown
        // The product is taken in 64 bits: 8 times the largest 32-bit count would not fit into 32.
        const std::uint64_t length = unit * e.count;
        // Up to 4 bytes sit in the entry itself. Two shorts are 4 bytes and are read at at + 8;
        // one rational is 8 bytes, so that field holds its offset instead.
        e.data = length <= 4 ? at + 8 : block_.u32(at + 8);
        const char* name = tagName(directory, e.tag);
        // A tag without a name shows its number as four hex digits: 154 becomes "Unknown0x009a".
        QString title;
        if (name)
            title = titleOf(QString::fromLatin1(name));
        else
            title = (directory == Directory::Gps ? QStringLiteral("GPSUnknown0x") : QStringLiteral("Unknown0x")) +
                    QStringLiteral("%1").arg(e.tag, 4, 16, QLatin1Char('0'));
        // Past this test, the components below e.count lie inside the block, on which the later
        // reads rely. An entry that fails it still gets a line but yields no summary value and is
        // not followed.
        if (!block_.fits(e.data, length)) {
            record_.lines << title + QStringLiteral(" = ") + QStringLiteral("(outside the block)");
            return;
        }
        record_.lines << title + QStringLiteral(" = ") + valueText(block_, directory, e);
        // Sub-images are left out here, so the size or orientation of one of them cannot pass for
        // that of the picture.
        const bool mainLike = directory == Directory::Main || directory == Directory::Exif;
        if (mainLike)
            collect(e, directory);
        if (directory == Directory::Gps)
            collectPosition(e);
        if (directory == Directory::Gps || directory == Directory::Interop)
            return;
        // Offsets are read below as 32-bit words, so a narrower type would be misread, and a count
        // of 0 holds no offset at all.
        const bool pointerType = e.type == kLong || e.type == kIfd;
        if (!pointerType || e.count == 0)
            return;
        // The main directory is not read through here, so a failure in its own table does reach
        // readExif.
        const auto follow = [&](std::uint32_t offset, Directory sub) {
            // A broken sub-directory leaves its own lines out; the rest of the text stands.
            try {
                readDirectory(offset, sub, depth + 1);
            } catch (const Broken&) {
            }
        };
        // The sub-directory is read at once, so its lines follow directly after the line of the
        // entry that names it. A list of sub-images is followed for its first 16 offsets.
        if (e.tag == tags::kExifOffset && directory != Directory::Interop)
            follow(block_.u32(e.data), Directory::Exif);
        else if (e.tag == tags::kGpsInfo)
            follow(block_.u32(e.data), Directory::Gps);
        else if (e.tag == tags::kInteropOffset)
            follow(block_.u32(e.data), Directory::Interop);
        else if (e.tag == tags::kSubIfds)
            for (std::uint32_t i = 0; i < e.count && i < 16; ++i)
                follow(block_.u32(e.data + 4 * std::size_t(i)), Directory::SubIfd);
    }

public:
    // The position in degrees once the whole block was read; the hemisphere letters sign it.
    void finishPosition() {
        // The signs wait until the end because a hemisphere letter may stand before or after its
        // number. A latitude of 33.5 with "S" becomes -33.5, and with no letter it stays positive.
        // One coordinate without the other sets neither value.
        SummaryValues& v = record_.values;
        if (!latitude_ || !longitude_)
            return;
        v.latitude = latitudeSouth_ ? -*latitude_ : *latitude_;
        v.longitude = longitudeWest_ ? -*longitude_ : *longitude_;
    }

private:
    // Unlike positionValue this keeps the fractions: 48/1, 30/1, 36/1 give 48 + 0.5 + 0.01 =
    // 48.51.
    static std::optional<double> degreesOf(const Block& block, const Entry& e) {
        if ((e.type != kRational && e.type != kSRational) || e.count != 3)
            return std::nullopt;
        const double degrees = valueOf(rationalAt(block, e, 0)) + valueOf(rationalAt(block, e, 1)) / 60.0 +
                               valueOf(rationalAt(block, e, 2)) / 3600.0;
        if (!std::isfinite(degrees))
            return std::nullopt;
        return degrees;
    }

    void collectPosition(const Entry& e) {
        // Spaces and case do not matter, so "s " counts as "S". A reference that is not a text
        // gives an empty string, which leaves the sign positive.
        const auto letter = [&] {
            return e.type == kAscii ? rawText(block_, e, true).trimmed().toUpper() : QString();
        };
        switch (e.tag) {
        case tags::kGpsLatitudeRef:
            latitudeSouth_ = letter() == QLatin1String("S");
            break;
        case tags::kGpsLongitudeRef:
            longitudeWest_ = letter() == QLatin1String("W");
            break;
        case tags::kGpsLatitude:
            // A later entry with the same tag replaces the earlier one, and clears it if its own
            // value is unusable.
            latitude_ = degreesOf(block_, e);
            break;
        case tags::kGpsLongitude:
            longitude_ = degreesOf(block_, e);
            break;
        default:
            break;
        }
    }

    // The summary's values: the first occurrence in IFD0 or the EXIF directory.
    void collect(const Entry& e, Directory directory) {
        SummaryValues& v = record_.values;
        // This covers rationals as well. Fields read through integerAt also ask for !rational,
        // because integerAt gives 0 for those.
        const bool numeric = e.type != kAscii && e.type != kUndefined && e.count > 0;
        const bool rational = (e.type == kRational || e.type == kSRational) && e.count > 0;
        switch (e.tag) {
        case tags::kDateTimeOriginal:
            // Kept uncut by kTextCut; composeSummary shortens it for display.
            if (!v.dateTimeOriginal && e.type == kAscii)
                v.dateTimeOriginal = rawText(block_, e, true);
            break;
        case tags::kDateTime:
            if (!v.dateTime && e.type == kAscii)
                v.dateTime = rawText(block_, e, true);
            break;
        case tags::kMake:
            // Emptiness stands for "not read yet", so an empty first text leaves room for a later
            // one.
            if (v.make.isEmpty() && e.type == kAscii)
                v.make = rawText(block_, e, true);
            break;
        case tags::kModel:
            if (v.model.isEmpty() && e.type == kAscii)
                v.model = rawText(block_, e, true);
            break;
        case tags::kPixelXDimension:
            // The pixel dimensions win over the image width and length of the main directory in
            // either order: they overwrite a value already there, and the flag keeps a later one
            // out.
            if (numeric && !rational)
                v.width = integerAt(block_, e, 0), exifWidth_ = true;
            break;
        case tags::kPixelYDimension:
            if (numeric && !rational)
                v.height = integerAt(block_, e, 0), exifHeight_ = true;
            break;
        case tags::kImageWidth:
            if (directory == Directory::Main && numeric && !rational && !exifWidth_)
                v.width = integerAt(block_, e, 0);
            break;
        case tags::kImageLength:
            if (directory == Directory::Main && numeric && !rational && !exifHeight_)
                v.height = integerAt(block_, e, 0);
            break;
        case tags::kExposureTime:
            // The fraction is kept as recorded, so the summary can print 1/250 instead of 0.004.
            if (!v.exposureTime && rational)
                v.exposureTime = rationalAt(block_, e, 0);
            break;
        case tags::kShutterSpeedValue:
            if (!v.shutterSpeedValue && numeric)
                v.shutterSpeedValue = realAt(block_, e, 0);
            break;
        case tags::kApertureValue:
            if (!v.apertureValue && numeric)
                v.apertureValue = realAt(block_, e, 0);
            break;
        case tags::kOrientation:
            if (!v.orientation && numeric && !rational)
                v.orientation = integerAt(block_, e, 0);
            break;
        case tags::kLensModel:
            if (v.lens.isEmpty() && e.type == kAscii)
                v.lens = rawText(block_, e, true).trimmed();
            break;
        case tags::kArtist:
            if (v.artist.isEmpty() && e.type == kAscii)
                v.artist = rawText(block_, e, true).trimmed();
            break;
        case tags::kCopyright:
            if (v.copyright.isEmpty() && e.type == kAscii)
                v.copyright = rawText(block_, e, true).trimmed();
            break;
        case tags::kFocalLength:
            if (!v.focalLength && numeric)
                v.focalLength = realAt(block_, e, 0);
            break;
        case tags::kFNumber:
            if (!v.fNumber && numeric)
                v.fNumber = realAt(block_, e, 0);
            break;
        case tags::kIsoSpeedRatings:
            if (!v.iso && numeric) {
                QStringList ratings;
                // At most 8 ratings are joined, as in "100, 200", with no mark for those left out.
                for (std::uint32_t i = 0; i < e.count && i < 8; ++i)
                    ratings << QString::number(integerAt(block_, e, i));
                v.iso = ratings.join(QStringLiteral(", "));
            }
            break;
        case tags::kFlash:
            // There is no test for an earlier value here, so the last usable entry counts.
            if (numeric && !rational)
                v.flash = integerAt(block_, e, 0);
            break;
        case tags::kExifVersion:
            if (record_.version.isEmpty() && (e.type == kUndefined || e.type == kAscii))
                record_.version = rawText(block_, e, false);
            break;
        default:
            break;
        }
    }

    const Block& block_;
    ExifRecord& record_;
    const std::atomic<bool>* cancel_;
    // The bytes charged so far. They are compared with kWorkBudget between entries, so the last
    // entry read may overshoot it.
    std::int64_t work_ = 0;
    // Offsets of the directories read so far; its size also serves as their count.
    std::set<std::uint32_t> visited_;
    bool exifWidth_ = false;
    bool exifHeight_ = false;
    // Degrees without the hemisphere's sign, which finishPosition applies.
    std::optional<double> latitude_;
    std::optional<double> longitude_;
    bool latitudeSouth_ = false;
    bool longitudeWest_ = false;
};

// The orientation's meaning as photo programs name it.
QString orientationText(qint64 value) {
    // The order of the names is their meaning, since value - 1 is the index: 6 picks "Rotate 90
    // CW". A value outside 1 to 8 shows as its number.
    static const char* const names[] = {"Horizontal (normal)",
                                        "Mirror horizontal",
                                        "Rotate 180",
                                        "Mirror vertical",
                                        "Mirror horizontal and rotate 270 CW",
                                        "Rotate 90 CW",
                                        "Mirror horizontal and rotate 90 CW",
                                        "Rotate 270 CW"};
    if (value >= 1 && value <= 8)
        return QString::fromLatin1(names[value - 1]);
    return QString::number(value);
}

// The TIFF structure inside a JPEG's first "Exif" APP1 segment; nothing when there is none.
std::optional<ByteView> jpegExifBlock(ByteView bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    // Four bytes are the marker and its length field, so both can be read in the body without
    // further tests.
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return std::nullopt; // not a marker: the header part is over
        const std::uint8_t marker = bytes[at + 1];
        // Any number of FF bytes may pad a marker, so the walk moves on by one byte rather than
        // two.
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // end of picture or start of scan: no more metadata
        // These markers stand alone, and reading a length after them would take the next marker
        // for a number.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // The length counts its own two bytes. Below 2 the subtraction for the data would wrap
        // round, and above the bytes left the segment would run off the end. With at = 2 and a
        // length of 10, the data are the 8 bytes from 6 and the next marker is at 14.
        if (length < 2 || length > bytes.size() - at - 2)
            return std::nullopt;
        const ByteView data = bytes.subspan(at + 4, length - 2);
        // The six bytes of the identifier are cut off because TIFF offsets count from the byte
        // order mark behind them. Other APP1 segments, such as XMP, fail the test and are stepped
        // over.
        if (marker == 0xE1 && data.size() >= 6 && data[0] == 'E' && data[1] == 'x' && data[2] == 'i' &&
            data[3] == 'f' && data[4] == 0)
            return data.subspan(6);
        at += 2 + length;
    }
    return std::nullopt;
}

// A file that fails here counts as having no EXIF at all, whereas a bad TIFF header inside a
// JPEG's Exif segment is reported as an error.
bool looksLikeTiff(ByteView bytes) {
    return bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                                 (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

QString cut(const QString& text, int length) { return shownText(text.left(length)).left(length); }

} // namespace

QString positionText(const SummaryValues& values) {
    if (!values.latitude || !values.longitude)
        return QString();
    // The numbers are written without the locale, so the decimal sign is a point and cannot be
    // confused with the comma between them, as in "-33.500000, 151.250000".
    return QString::number(*values.latitude, 'f', 6) + QStringLiteral(", ") +
           QString::number(*values.longitude, 'f', 6);
}

// The break goes before each line, so a text that is not empty starts with one.
QString ExifRecord::text() const {
    QString text;
    for (const QString& line : lines)
        text += QStringLiteral("\r\n") + line;
    return text;
}

QString ExifRecord::summaryText() const { return summary.join(QStringLiteral("\r\n")); }

QString titleOf(const QString& tagName) {
    QString title;
    title.reserve(tagName.size() + 8);
    const auto capital = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    for (qsizetype i = 0; i < tagName.size(); ++i) {
        // A space goes only where a capital follows something else: "ExposureTime" becomes
        // "Exposure Time", while "GPSLatitude" stays whole because its L follows a capital.
        if (i > 0 && capital(tagName[i]) && !capital(tagName[i - 1]))
            title += QLatin1Char(' ');
        title += tagName[i];
    }
    return title;
}

// Only the file name decides here; readExif then looks at the bytes before it takes them for that
// container.
Container containerFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe"))
        return Container::Jpeg;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff") || suffix == QLatin1String("nef"))
        return Container::Tiff;
    return Container::None;
}

QStringList composeSummary(const ExifRecord& record, const FileFacts& facts, const QLocale& locale) {
    QStringList s;
    s << QStringLiteral("File Name: ") + facts.fileName;
    if (!record.error.isEmpty()) {
        s << QStringLiteral("Exif Error: ") + record.error;
        return s;
    }
    const SummaryValues& v = record.values;
    // Whole units of 1024 bytes, rounded down, so 2047 bytes show as "1k".
    s << QStringLiteral("File Size: ") + QString::number(facts.size / 1024) + QLatin1Char('k');
    s << QStringLiteral("File Date: ") + locale.toString(facts.modified.date(), QLocale::ShortFormat);
    // The date the picture was taken comes first, then the general date. Either is shown as the
    // text recorded, not in the locale's form.
    s << QStringLiteral("Photo Date: ") + cut(v.dateTimeOriginal.value_or(v.dateTime.value_or(QString())), 20);
    s << QStringLiteral("Make (Model): ") + cut(v.make, 32) + QStringLiteral(" (") + cut(v.model, 40) +
             QLatin1Char(')');
    // Without recorded dimensions the line says nothing, so it is left out.
    if (v.width > 0 || v.height > 0)
        s << QStringLiteral("Dimensions: ") + QString::number(v.width) + QStringLiteral(" x ") +
                 QString::number(v.height);
    // A recorded exposure time is preferred; the shutter speed value only stands in for it.
    if (v.exposureTime) {
        s << QStringLiteral("Exposure Time: ") + QString::number(v.exposureTime->first) + QLatin1Char('/') +
                 QString::number(v.exposureTime->second) + QStringLiteral(" sec");
    } else if (v.shutterSpeedValue) {
        // The shutter speed is an APEX value, a negative power of two: 8 gives 1/256 and the line
        // "0.0039 sec (1/256)" in a locale with a decimal point.
        const double t = std::pow(2.0, -*v.shutterSpeedValue);
        QString line = QStringLiteral("Exposure Time: ") + locale.toString(t, 'f', 4) + QStringLiteral(" sec");
        // Above half a second the rounded fraction would mislead: 0.7 would read as 1/1. The upper
        // limit of 1e15 keeps the rounding within the integer's range for tiny times.
        if (std::isfinite(t) && t > 0 && t <= 0.5)
            line += QStringLiteral(" (1/") + QString::number(std::llround(std::min(1.0 / t, 1e15))) +
                    QLatin1Char(')');
        s << line;
    }
    if (v.focalLength)
        s << QStringLiteral("Focal Length: ") + locale.toString(*v.focalLength, 'f', 2).rightJustified(5) +
                 QStringLiteral(" mm");
    // A recorded F number wins over the aperture value. An aperture value of 5 gives 2 to the
    // power of 2.5, shown as F5.7, and the bound of 64 keeps absurd values out of the summary.
    if (v.fNumber)
        s << QStringLiteral("FNumber: F") + locale.toString(*v.fNumber, 'f', 1);
    else if (v.apertureValue && std::isfinite(*v.apertureValue) && std::abs(*v.apertureValue) < 64)
        // The aperture as an APEX value: F = 2 to the power of half of it.
        s << QStringLiteral("FNumber: F") + locale.toString(std::pow(2.0, *v.apertureValue / 2.0), 'f', 1);
    if (v.iso)
        s << QStringLiteral("ISO: ") + *v.iso;
    // Bit 0 tells whether the flash fired and the higher bits carry other details, so 25 reads as
    // "Yes" and 24 as "No".
    s << QStringLiteral("Flash: ") + ((v.flash & 1) ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (!v.lens.isEmpty())
        s << QStringLiteral("Lens: ") + cut(v.lens, 60);
    if (v.orientation)
        s << QStringLiteral("Orientation: ") + orientationText(*v.orientation);
    if (!v.artist.isEmpty())
        s << QStringLiteral("Artist: ") + cut(v.artist, 60);
    if (!v.copyright.isEmpty())
        s << QStringLiteral("Copyright: ") + cut(v.copyright, 60);
    if (const QString position = positionText(v); !position.isEmpty())
        s << QStringLiteral("GPS Position: ") + position;
    return s;
}

ExifRecord readExif(ByteView fileBytes, Container container, const FileFacts& facts, const QLocale& locale,
                    const std::atomic<bool>* cancel) {
    ExifRecord record;
    std::optional<ByteView> block;
    if (container == Container::Jpeg)
        block = jpegExifBlock(fileBytes);
    else if (container == Container::Tiff && looksLikeTiff(fileBytes))
        block = fileBytes;
    // Without a block the record goes back with hasExif and the summary untouched, so not even the
    // file name is listed.
    if (!block)
        return record;
    // Set before the reading starts, so a broken block still counts as present and its error can
    // be shown.
    record.hasExif = true;
    try {
        const Block tiff(*block);
        Reader reader(tiff, record, cancel);
        // The word at byte 4 of the TIFF header is the offset of the main directory.
        reader.readDirectory(tiff.u32(4), Directory::Main, 0);
        reader.finishPosition();
        // A cancelled reading ends as an error because its lines may be incomplete; a spent work
        // budget does not, and keeps what was read.
        if (reader.cancelled())
            throw Broken("Reading the EXIF data was cancelled");
    } catch (const Broken& e) {
        record.error = QString::fromUtf8(e.what());
        // Nothing half read may stand beside an error. This comes before composeSummary, which
        // lists only the file name and the error in that case.
        record.lines.clear();
        record.values = {};
        record.version.clear();
    }
    record.summary = composeSummary(record, facts, locale);
    return record;
}

// The path supplies the name, the date and the container, while the size and the contents come
// from fileBytes, which should therefore hold the whole file.
ExifRecord readExifFile(const QString& path, ByteView fileBytes, const QLocale& locale,
                        const std::atomic<bool>* cancel) {
    const QFileInfo info(path);
    const FileFacts facts{info.fileName(), qint64(fileBytes.size()), info.lastModified()};
    return readExif(fileBytes, containerFor(path), facts, locale, cancel);
}

} // namespace vistrel::exif
