#pragma once
// The fixed texts of picture loading and of the compression probe's readouts.

namespace vistrel::probe_texts {

inline constexpr char kQualityPrefix[] = "Quality: ";
inline constexpr char kRatioPrefix[] = "Compression ratio: ";
inline constexpr char kDifferencePrefix[] = "Input/Output visual diference: ";
inline constexpr char kSsimPrefix[] = "SSIM: ";
inline constexpr char kScorePrefix[] = "Score: ";
inline constexpr char kNotAvailable[] = "N/A";
inline constexpr char kMeasuring[] = ". . .";
inline constexpr char kCompressionInProgress[] = "Compression in progress . . . .";
inline constexpr char kNotSupported[] = "File format is not supported.";
inline constexpr char kCannotCompareBitmaps[] = "Cannot compare bitmaps";

} // namespace vistrel::probe_texts
