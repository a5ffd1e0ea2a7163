#pragma once
// The copyright stamp: a short text drawn into the upper or lower left corner of a picture with
// a transparent background, in the stamping font or in the contrast colour of the picture.
// Safe on worker threads while the application's QGuiApplication exists (no widgets used).
#include "core/picture.h"
#include "imaging/font_record.h"

#include <QString>

namespace vistrel {

inline constexpr int kStampUpLeft = 1;
inline constexpr int kStampDownLeft = 2;
inline constexpr int kStampDefaultDpi = 96;

// The stamping font's height in pixels: points x dpi / 72, to the nearest integer (ties to
// even), at least 1.
int stampPixelHeight(int pointSize, int dpi = kStampDefaultDpi);

// Draws the text with the font as it is. Position 1 puts the top-left corner of the text cell
// at (5, 5), position 2 at (5, H - p - 5) with p = stampPixelHeight; any other position draws
// nothing. With autoColour the font's colour first becomes the contrast colour of the pixel at
// (10, 8) (position 1) or (10, H - 8) (position 2), read before drawing; a pixel outside the
// picture gives (128, 128, 128). Glyphs are drawn without antialiasing, so every changed pixel
// has exactly the text colour. Text that does not fit is cut at the border.
// Throws Error when no QGuiApplication exists (text cannot be drawn without one).
void drawCopyright(Picture& picture, const QString& text, int position, bool autoColour, StampFont& font,
                   int dpi = kStampDefaultDpi);

// The stamp: applies the font record stored in the INI file at fontRecordPath to the font
// (reading errors ignored: a missing or unreadable file changes nothing), then draws as
// drawCopyright. The font keeps the record and the colour for the next stamp. The caller
// chooses the text, position, colour choice and record file; nothing here reads the settings
// store or the program folder.
void stampCopyright(Picture& picture, const QString& text, int position, bool autoColour,
                    const QString& fontRecordPath, StampFont& font, int dpi = kStampDefaultDpi);

} // namespace vistrel
