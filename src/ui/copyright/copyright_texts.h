/*
 * Captions that the window decodes with QString::fromUtf8() while building its controls, so they
 * must stay valid UTF-8.
 */
#pragma once
// Fixed texts of the copyright setup window (UTF-8).
namespace vistrel::copyright_texts {
inline constexpr char kCaption[] = "Copyright";
inline constexpr char kFontGroup[] = "Font";
inline constexpr char kFontButton[] = "Font";
inline constexpr char kColourButton[] = "Color";
inline constexpr char kPreviewGroup[] = "Preview";
inline constexpr char kAutoColour[] = "Use automatic contrast color";
inline constexpr char kTextGroup[] = "Text";
// Used twice: as the button's caption and as the text that button appends to the edit line.
inline constexpr char kCopyrightSign[] = "\u00A9";
inline constexpr char kPositionGroup[] = "Position";
inline constexpr char kUpLeft[] = "Up left";
inline constexpr char kDownLeft[] = "Down left";
inline constexpr char kOk[] = "Ok";
inline constexpr char kCancel[] = "Cancel";
} // namespace vistrel::copyright_texts
