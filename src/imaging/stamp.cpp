#include "stamp.h"

#include "core/error.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>

namespace vistrel {

namespace {

// Drawing sizes are capped here: a larger glyph cannot show more of itself on any picture.
constexpr int kMaxPixelHeight = Picture::kMaxSide;

// The colour of a picture pixel; an invalid colour (black) outside the picture.
Rgb pixelOrInvalid(const Picture& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return Rgb{};
    const std::uint8_t* p = picture.at(x, y);
    return Rgb{p[2], p[1], p[0]};
}

} // namespace

int stampPixelHeight(int pointSize, int dpi) {
    const std::int64_t n = std::int64_t(pointSize) * dpi;
    std::int64_t q = n / 72;
    const std::int64_t r = n % 72;
    if (r > 36 || (r == 36 && (q & 1)))
        ++q;
    if (q < 1)
        return 1;
    return q > kMaxPixelHeight ? kMaxPixelHeight : int(q);
}

void drawCopyright(Picture& picture, const QString& text, int position, bool autoColour, StampFont& font,
                   int dpi) {
    if (position != kStampUpLeft && position != kStampDownLeft)
        return;
    if (!qGuiApp)
        throw Error("Text cannot be drawn: no QGuiApplication");
    const int width = picture.width();
    const int height = picture.height();
    const int p = stampPixelHeight(font.pointSize, dpi);

    if (autoColour) {
        const Rgb sample = position == kStampUpLeft ? pixelOrInvalid(picture, 10, 8)
                                                    : pixelOrInvalid(picture, 10, height - 8);
        font.colour = colourOfRgb(contrastColour(sample));
    }
    if (picture.empty() || text.isEmpty())
        return;

    QFont qfont = toQFont(font);
    qfont.setPixelSize(p);
    // Hard-edged glyphs: every changed pixel takes the full text colour, which keeps the
    // contrast colour effective and the stamp crisp.
    qfont.setStyleStrategy(QFont::NoAntialias);

    const int cellTop = position == kStampUpLeft ? 5 : height - p - 5;
    QImage image(picture.data(), width, height, qsizetype(picture.stride()), QImage::Format_BGR888);
    QPainter painter(&image);
    painter.setFont(qfont);
    painter.setPen(textColour(font));
    painter.setBackgroundMode(Qt::TransparentMode);
    const int ascent = painter.fontMetrics().ascent();
    painter.drawText(QPoint(5, cellTop + ascent), text);
}

void stampCopyright(Picture& picture, const QString& text, int position, bool autoColour,
                    const QString& fontRecordPath, StampFont& font, int dpi) {
    readFontRecord(fontRecordPath, font);
    drawCopyright(picture, text, position, autoColour, font, dpi);
}

} // namespace vistrel
