#include "imaging/picture_qimage.h"

#include <cstring>

namespace vistrel {

QImage asQImage(const Picture& picture) {
    if (picture.empty())
        return QImage();
    return QImage(picture.row(0), picture.width(), picture.height(), qsizetype(picture.stride()),
                  QImage::Format_BGR888);
}

Picture pictureFromQImage(const QImage& image) {
    if (image.isNull())
        return Picture();
    const QImage bgr = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
    Picture picture(bgr.width(), bgr.height());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.row(y), bgr.constScanLine(y), picture.stride());
    return picture;
}

} // namespace vistrel
