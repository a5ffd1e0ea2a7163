#include "imaging/picture_qimage.h"

#include <QPainter>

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
    QImage bgr;
    if (image.hasAlphaChannel()) {
        // Transparent parts show white, as the file loaders flatten them: converting alone would
        // leave the colours premultiplied, that is, against black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        {
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
        }
        bgr = flat.convertToFormat(QImage::Format_BGR888);
    } else {
        bgr = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
    }
    Picture picture(bgr.width(), bgr.height());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.row(y), bgr.constScanLine(y), picture.stride());
    return picture;
}

} // namespace vistrel
