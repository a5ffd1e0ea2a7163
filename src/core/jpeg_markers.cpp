#include "core/jpeg_markers.h"

#include <array>
#include <cstring>
#include <string_view>

namespace vistrel {

namespace {

constexpr int kApp0 = 0xE0, kApp1 = 0xE1, kApp2 = 0xE2, kApp15 = 0xEF, kCom = 0xFE;
constexpr int kStartOfScan = 0xDA, kEndOfImage = 0xD9;

constexpr std::string_view kExifHeader("Exif\0\0", 6);
constexpr std::string_view kIccHeader("ICC_PROFILE\0", 12);
// The ICC header, then the chunk's sequence number (from 1) and the number of chunks.
constexpr std::size_t kIccChunkHeader = kIccHeader.size() + 2;

bool startsWith(ByteView payload, std::string_view prefix) {
    return payload.size() >= prefix.size() && std::memcmp(payload.data(), prefix.data(), prefix.size()) == 0;
}

// Start-of-frame markers: C0..CF but for the Huffman table (C4), the reserved extension (C8)
// and the arithmetic conditioning (CC) markers.
bool isStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The chunks of a profile by their sequence number, joined once every one of 1..count is there.
class IccChunks {
public:
    void add(ByteView payload) {
        const int sequence = payload[kIccHeader.size()];
        const int count = payload[kIccHeader.size() + 1];
        if (count_ == 0 && !bad_)
            count_ = count;
        if (count == 0 || count != count_ || sequence == 0 || sequence > count || !chunks_[sequence].empty())
            bad_ = true;
        if (!bad_)
            chunks_[sequence] = payload.subspan(kIccChunkHeader);
        seen_ = true;
    }

    Bytes joined() const {
        Bytes profile;
        if (!seen_ || bad_)
            return profile;
        for (int i = 1; i <= count_; ++i)
            if (chunks_[i].data() == nullptr)
                return {};
        for (int i = 1; i <= count_; ++i)
            profile.insert(profile.end(), chunks_[i].begin(), chunks_[i].end());
        return profile;
    }

private:
    std::array<ByteView, 256> chunks_{};
    int count_ = 0;
    bool bad_ = false;
    bool seen_ = false;
};

} // namespace

JpegHeader readJpegHeader(ByteView bytes, const JpegMarkerLimits& limits) {
    JpegHeader header;
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return header;
    IccChunks icc;
    std::size_t kept = 0, keptBytes = 0;
    std::size_t at = 2;
    while (at < size) {
        if (data[at] != 0xFF) {
            ++at; // stray bytes between segments: the library skips them too
            continue;
        }
        while (at < size && data[at] == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            break;
        const int marker = data[at++];
        if (marker == kEndOfImage || marker == kStartOfScan)
            break;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a length
        if (size - at < 2)
            break;
        const std::size_t length = std::size_t(data[at]) << 8 | data[at + 1];
        if (length < 2 || length > size - at)
            break; // the library refuses the file or finds it cut short
        const ByteView payload = bytes.subspan(at + 2, length - 2);
        at += length;

        if (isStartOfFrame(marker)) {
            // Precision, then the height and the width, big-endian.
            if (payload.size() >= 5 && !header.size)
                header.size = std::pair{int(payload[3]) << 8 | payload[4], int(payload[1]) << 8 | payload[2]};
            continue;
        }
        const bool metadata = (marker >= kApp0 && marker <= kApp15) || marker == kCom;
        if (!metadata)
            continue;
        const bool carried = marker == kApp1 || marker == kCom ||
                             (marker == kApp2 && payload.size() >= kIccChunkHeader && startsWith(payload, kIccHeader));
        if (!carried)
            continue;
        if (kept >= limits.maxSegments || payload.size() > limits.maxBytes - keptBytes) {
            ++header.segmentsLeftOut;
            continue;
        }
        ++kept;
        keptBytes += payload.size();
        PhotoMetadata& m = header.metadata;
        if (marker == kApp2) {
            icc.add(payload);
        } else if (marker == kCom) {
            m.comments.emplace_back(payload.begin(), payload.end());
        } else if (startsWith(payload, kExifHeader)) {
            // The first "Exif" block is the EXIF data. Readers take the first one only, and a
            // second one would go out unrewritten (with the old orientation): it is left out.
            if (m.exif.empty() && payload.size() > kExifHeader.size())
                m.exif.assign(payload.begin() + kExifHeader.size(), payload.end());
        } else {
            m.app1.emplace_back(payload.begin(), payload.end());
        }
    }
    header.metadata.icc = icc.joined();
    return header;
}

} // namespace vistrel
