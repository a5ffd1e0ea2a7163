/*
 * Maps a tag number to its name, depending on the directory the tag was found in. tagName chooses
 * one of three constant tables and find searches it by bisection, so each table must stay sorted
 * by number. The reader passes the names through titleOf to build the visible line titles, and
 * those lines are also what the GPS texts are derived from; changing a spelling therefore changes
 * more than this lookup.
 */
#include "exif/exif_tags.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vistrel::exif {

namespace {

using Name = std::pair<std::uint16_t, const char*>;

// Sorted by tag number.
constexpr Name kMainNames[] = {
    {0x000B, "ProcessingSoftware"},
    {0x00FE, "NewSubfileType"},
    {0x00FF, "SubfileType"},
    {0x0100, "ImageWidth"},
    {0x0101, "ImageLength"},
    {0x0102, "BitsPerSample"},
    {0x0103, "Compression"},
    {0x0106, "PhotometricInterpretation"},
    {0x010A, "FillOrder"},
    {0x010D, "DocumentName"},
    {0x010E, "ImageDescription"},
    {0x010F, "Make"},
    {0x0110, "Model"},
    {0x0111, "StripOffsets"},
    {0x0112, "Orientation"},
    {0x0115, "SamplesPerPixel"},
    {0x0116, "RowsPerStrip"},
    {0x0117, "StripByteCounts"},
    {0x011A, "XResolution"},
    {0x011B, "YResolution"},
    {0x011C, "PlanarConfiguration"},
    {0x0128, "ResolutionUnit"},
    {0x012D, "TransferFunction"},
    {0x0131, "Software"},
    {0x0132, "DateTime"},
    {0x013B, "Artist"},
    {0x013E, "WhitePoint"},
    {0x013F, "PrimaryChromaticities"},
    {0x014A, "SubIFDs"},
    {0x0201, "JPEGInterchangeFormat"},
    {0x0202, "JPEGInterchangeFormatLength"},
    {0x0211, "YCbCrCoefficients"},
    {0x0212, "YCbCrSubSampling"},
    {0x0213, "YCbCrPositioning"},
    {0x0214, "ReferenceBlackWhite"},
    {0x02BC, "XMLPacket"},
    {0x4746, "Rating"},
    {0x8298, "Copyright"},
    {0x829A, "ExposureTime"},
    {0x829D, "FNumber"},
    {0x83BB, "IPTCNAA"},
    {0x8769, "ExifOffset"},
    {0x8773, "InterColorProfile"},
    {0x8822, "ExposureProgram"},
    {0x8824, "SpectralSensitivity"},
    {0x8825, "GPSInfo"},
    {0x8827, "ISOSpeedRatings"},
    {0x8828, "OECF"},
    {0x8830, "SensitivityType"},
    {0x8832, "RecommendedExposureIndex"},
    {0x9000, "ExifVersion"},
    {0x9003, "DateTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9010, "OffsetTime"},
    {0x9011, "OffsetTimeOriginal"},
    {0x9012, "OffsetTimeDigitized"},
    {0x9101, "ComponentsConfiguration"},
    {0x9102, "CompressedBitsPerPixel"},
    {0x9201, "ShutterSpeedValue"},
    {0x9202, "ApertureValue"},
    {0x9203, "BrightnessValue"},
    {0x9204, "ExposureBiasValue"},
    {0x9205, "MaxApertureValue"},
    {0x9206, "SubjectDistance"},
    {0x9207, "MeteringMode"},
    {0x9208, "LightSource"},
    {0x9209, "Flash"},
    {0x920A, "FocalLength"},
    {0x9214, "SubjectArea"},
    {0x927C, "MakerNote"},
    {0x9286, "UserComment"},
    {0x9290, "SubSecTime"},
    {0x9291, "SubSecTimeOriginal"},
    {0x9292, "SubSecTimeDigitized"},
    {0xA000, "FlashpixVersion"},
    {0xA001, "ColorSpace"},
    {0xA002, "PixelXDimension"},
    {0xA003, "PixelYDimension"},
    {0xA004, "RelatedSoundFile"},
    {0xA005, "InteroperabilityOffset"},
    {0xA20B, "FlashEnergy"},
    {0xA20E, "FocalPlaneXResolution"},
    {0xA20F, "FocalPlaneYResolution"},
    {0xA210, "FocalPlaneResolutionUnit"},
    {0xA214, "SubjectLocation"},
    {0xA215, "ExposureIndex"},
    {0xA217, "SensingMethod"},
    {0xA300, "FileSource"},
    {0xA301, "SceneType"},
    {0xA302, "CFAPattern"},
    {0xA401, "CustomRendered"},
    {0xA402, "ExposureMode"},
    {0xA403, "WhiteBalance"},
    {0xA404, "DigitalZoomRatio"},
    {0xA405, "FocalLengthIn35mmFilm"},
    {0xA406, "SceneCaptureType"},
    {0xA407, "GainControl"},
    {0xA408, "Contrast"},
    {0xA409, "Saturation"},
    {0xA40A, "Sharpness"},
    {0xA40B, "DeviceSettingDescription"},
    {0xA40C, "SubjectDistanceRange"},
    {0xA420, "ImageUniqueID"},
    {0xA430, "CameraOwnerName"},
    {0xA431, "BodySerialNumber"},
    {0xA432, "LensSpecification"},
    {0xA433, "LensMake"},
    {0xA434, "LensModel"},
    {0xA435, "LensSerialNumber"},
    {0xC4A5, "PrintIM"},
};

// Kept apart from the main names because GPS numbers overlap with other directories: 0x0001 is
// GPSLatitudeRef here and InteroperabilityIndex in the interoperability table. The order runs
// across each row and then down, and a new entry has to keep it.
constexpr Name kGpsNames[] = {
    {0x00, "GPSVersionID"},       {0x01, "GPSLatitudeRef"},     {0x02, "GPSLatitude"},
    {0x03, "GPSLongitudeRef"},    {0x04, "GPSLongitude"},       {0x05, "GPSAltitudeRef"},
    {0x06, "GPSAltitude"},        {0x07, "GPSTimeStamp"},       {0x08, "GPSSatellites"},
    {0x09, "GPSStatus"},          {0x0A, "GPSMeasureMode"},     {0x0B, "GPSDOP"},
    {0x0C, "GPSSpeedRef"},        {0x0D, "GPSSpeed"},           {0x0E, "GPSTrackRef"},
    {0x0F, "GPSTrack"},           {0x10, "GPSImgDirectionRef"}, {0x11, "GPSImgDirection"},
    {0x12, "GPSMapDatum"},        {0x13, "GPSDestLatitudeRef"}, {0x14, "GPSDestLatitude"},
    {0x15, "GPSDestLongitudeRef"}, {0x16, "GPSDestLongitude"},  {0x17, "GPSDestBearingRef"},
    {0x18, "GPSDestBearing"},     {0x19, "GPSDestDistanceRef"}, {0x1A, "GPSDestDistance"},
    {0x1B, "GPSProcessingMethod"}, {0x1C, "GPSAreaInformation"}, {0x1D, "GPSDateStamp"},
    {0x1E, "GPSDifferential"},    {0x1F, "GPSHPositioningError"},
};

// These low numbers are valid only inside the interoperability directory; the main table has no
// entry for 0x0001 or 0x0002, so there they remain unnamed.
constexpr Name kInteropNames[] = {
    {0x0001, "InteroperabilityIndex"},   {0x0002, "InteroperabilityVersion"},
    {0x1000, "RelatedImageFileFormat"},  {0x1001, "RelatedImageWidth"},
    {0x1002, "RelatedImageLength"},
};

// Taking the array by reference lets the compiler deduce N, so tables of different lengths share
// this function and none needs a separate count. The result points to a string literal, which
// lives as long as the program and must not be freed.
template <std::size_t N> const char* find(const Name (&table)[N], std::uint16_t tag) {
    // Yields the first entry whose number is not below the tag. An entry out of order could make
    // the bisection miss names that are in the table.
    const auto it = std::lower_bound(std::begin(table), std::end(table), tag,
                                     [](const Name& name, std::uint16_t t) { return name.first < t; });
    // The search also stops at a neighbour when the tag is absent: 0x0104 in the main table lands
    // on 0x0106, and the comparison turns that into null. The end test must come first, since a
    // tag above the last entry, such as 0x20 in the GPS table, leaves nothing to dereference.
    return it != std::end(table) && it->first == tag ? it->second : nullptr;
}

} // namespace

// Null means the tag has no name in that directory. Callers must test for it, as the reader does
// before it falls back to a title with the hexadecimal number.
const char* tagName(Directory directory, std::uint16_t tag) {
    switch (directory) {
    case Directory::Gps:
        return find(kGpsNames, tag);
    case Directory::Interop:
        return find(kInteropNames, tag);
    // The main, EXIF and SubIFD directories share one table, so a tag such as ExposureTime gets
    // its name in whichever of them it appears.
    default:
        return find(kMainNames, tag);
    }
}

} // namespace vistrel::exif
