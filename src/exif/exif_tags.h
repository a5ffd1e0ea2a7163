#pragma once
// Tag names of the directories the EXIF reader covers, as the EXIF standard spells them (the
// pointer tags carry the names readers commonly show: ExifOffset, GPSInfo,
// InteroperabilityOffset).
#include <cstdint>

namespace vistrel::exif {

enum class Directory { Main, Exif, SubIfd, Gps, Interop };

// The tag's name, or nullptr when the reader does not know it.
const char* tagName(Directory directory, std::uint16_t tag);

namespace tags {
inline constexpr std::uint16_t kImageWidth = 0x0100;
inline constexpr std::uint16_t kImageLength = 0x0101;
inline constexpr std::uint16_t kMake = 0x010F;
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kOrientation = 0x0112;
inline constexpr std::uint16_t kDateTime = 0x0132;
inline constexpr std::uint16_t kArtist = 0x013B;
inline constexpr std::uint16_t kCopyright = 0x8298;
inline constexpr std::uint16_t kSubIfds = 0x014A;
inline constexpr std::uint16_t kExposureTime = 0x829A;
inline constexpr std::uint16_t kFNumber = 0x829D;
inline constexpr std::uint16_t kExifOffset = 0x8769;
inline constexpr std::uint16_t kGpsInfo = 0x8825;
inline constexpr std::uint16_t kIsoSpeedRatings = 0x8827;
inline constexpr std::uint16_t kExifVersion = 0x9000;
inline constexpr std::uint16_t kDateTimeOriginal = 0x9003;
inline constexpr std::uint16_t kShutterSpeedValue = 0x9201;
inline constexpr std::uint16_t kApertureValue = 0x9202;
inline constexpr std::uint16_t kFlash = 0x9209;
inline constexpr std::uint16_t kFocalLength = 0x920A;
inline constexpr std::uint16_t kPixelXDimension = 0xA002;
inline constexpr std::uint16_t kPixelYDimension = 0xA003;
inline constexpr std::uint16_t kInteropOffset = 0xA005;
inline constexpr std::uint16_t kLensModel = 0xA434;
// GPS directory: the position tags written in degrees, minutes and seconds, and their
// hemisphere letters.
inline constexpr std::uint16_t kGpsLatitudeRef = 0x0001;
inline constexpr std::uint16_t kGpsLatitude = 0x0002;
inline constexpr std::uint16_t kGpsLongitudeRef = 0x0003;
inline constexpr std::uint16_t kGpsLongitude = 0x0004;
inline constexpr std::uint16_t kGpsDestLatitude = 0x0014;
inline constexpr std::uint16_t kGpsDestLongitude = 0x0016;
} // namespace tags

} // namespace vistrel::exif
