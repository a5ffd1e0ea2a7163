// The picture's bridge to QImage, in a file of its own: programs that never show or paste a
// picture (the command line) then link without Qt Gui.
#include "core/picture.h"

#include <QImage>

#include <cstring>

namespace vistrel {

QImage Picture::asQImage() const {
    if (empty())
        return QImage();
    return QImage(pixels_.get(), width_, height_, qsizetype(stride()), QImage::Format_BGR888);
}

Picture Picture::fromQImage(const QImage& image) {
    if (image.isNull())
        return Picture();
    const QImage bgr = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
    Picture picture(bgr.width(), bgr.height());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.row(y), bgr.constScanLine(y), picture.stride());
    return picture;
}

} // namespace vistrel
