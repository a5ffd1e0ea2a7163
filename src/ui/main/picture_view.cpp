#include "ui/main/picture_view.h"

#include "imaging/picture_qimage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vistrel {

namespace {
// 2 x 2 box average of blue, green, red at byte offsets 0, 1, 2 of each Step-byte pixel (the
// byte order of both Format_BGR888 and Format_RGB32 on little-endian machines). An odd last
// row or column averages with itself.
template <int Step> void halveInto(const QImage& from, QImage& to) {
    const int width = from.width(), height = from.height();
    const int pairs = width / 2; // columns with a right neighbour
    for (int y = 0; y < to.height(); ++y) {
        const uchar* top = from.constScanLine(2 * y);
        const uchar* bottom = from.constScanLine(std::min(2 * y + 1, height - 1));
        auto* line = reinterpret_cast<QRgb*>(to.scanLine(y));
        const auto average = [&](int a, int b) {
            const auto sum = [&](int c) { return unsigned(top[a + c] + top[b + c] + bottom[a + c] + bottom[b + c] + 2) >> 2; };
            return 0xff000000u | sum(2) << 16 | sum(1) << 8 | sum(0);
        };
        for (int x = 0; x < pairs; ++x)
            line[x] = average(2 * x * Step, (2 * x + 1) * Step);
        if (pairs < to.width())
            line[pairs] = average((width - 1) * Step, (width - 1) * Step);
    }
}

QImage halve(const QImage& from) {
    QImage to((from.width() + 1) / 2, (from.height() + 1) / 2, QImage::Format_RGB32);
    if (to.isNull())
        return to;
    if (from.format() == QImage::Format_BGR888)
        halveInto<3>(from, to);
    else
        halveInto<4>(from, to);
    return to;
}

// A QImage over the part of a picture inside rect, sharing its pixels.
QImage region(const Picture& picture, const QRect& rect) {
    const QRect r = rect.intersected(QRect(0, 0, picture.width(), picture.height()));
    if (r.isEmpty())
        return {};
    return QImage(picture.at(r.x(), r.y()), r.width(), r.height(), qsizetype(picture.stride()), QImage::Format_BGR888);
}
} // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setPicture(SharedPicture picture) {
    picture_ = std::move(picture);
    patch_.reset();
    levels_.clear();
    fitToZoom();
    update();
    emit pictureChanged();
}

void PictureView::setZoom(double factor) {
    if (!(factor > 0) || !std::isfinite(factor) || factor == zoom_)
        return;
    zoom_ = factor;
    fitToZoom();
    update();
}

void PictureView::setPatch(QRect rect, SharedPicture pixels) {
    if (!pixels || pixels->width() != rect.width() || pixels->height() != rect.height())
        return;
    patchRect_ = rect;
    patch_ = std::move(pixels);
    update(QRectF(QPointF(rect.topLeft()) * zoom_, QSizeF(rect.size()) * zoom_).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void PictureView::setSplit(PictureView* left, int dividerX) {
    if (left == splitLeft_ && dividerX == dividerX_)
        return;
    splitLeft_ = left;
    dividerX_ = dividerX;
    update();
}

void PictureView::fitToZoom() {
    if (!picture_ || picture_->empty()) {
        setFixedSize(0, 0);
        return;
    }
    const auto side = [this](int length) { return std::max(1, int(std::lround(length * zoom_))); };
    setFixedSize(side(picture_->width()), side(picture_->height()));
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect leftPart(0, 0, std::max(0, dividerX_), height());
    paintPicture(painter, splitLeft_ ? event->region() - leftPart : event->region(), devicePixelRatioF());
    if (splitLeft_) {
        // Left of the divider the other view's picture, drawn by that view with its own reduced
        // copies, at this view's place (both have one size and one zoom).
        const QRegion left = event->region() & leftPart;
        if (!left.isEmpty())
            splitLeft_->paintPicture(painter, left, devicePixelRatioF());
        painter.fillRect(QRect(dividerX_ - 1, event->rect().top(), 2, event->rect().height()), Qt::white);
    }
}

void PictureView::paintPicture(QPainter& painter, const QRegion& exposedRegion, double ratio) {
    if (!picture_ || picture_->empty()) {
        for (const QRect& exposed : exposedRegion)
            painter.fillRect(exposed, Qt::black);
        return;
    }
    painter.save();
    painter.setClipRegion(exposedRegion);
    // The picture is drawn in device pixels: on a scaled screen a zoom of 1 / ratio puts one
    // picture pixel on one device pixel, sharp.
    double zoom = zoom_ * ratio; // picture pixels to device pixels
    if (std::abs(zoom - 1) < 1e-9)
        zoom = 1;
    if (ratio != 1)
        painter.scale(1 / ratio, 1 / ratio);
    // Only the exposed part is converted and drawn, so large pictures stay cheap to scroll.
    for (const QRect& exposed : exposedRegion) {
        const QRect rect =
            ratio == 1 ? exposed : QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio).toAlignedRect();
        if (zoom > 1) {
            paintEnlarged(painter, rect, zoom);
        } else if (zoom < 1) {
            paintReduced(painter, rect, zoom);
        } else {
            const QImage part = region(*picture_, rect);
            if (!part.isNull())
                painter.drawImage(rect.topLeft(), part);
        }
    }
    if (patch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1);
        painter.drawImage(QRectF(patchRect_.x() * zoom, patchRect_.y() * zoom, patchRect_.width() * zoom,
                                 patchRect_.height() * zoom),
                          asQImage(*patch_));
    }
    painter.restore();
}

// Nearest neighbour: device pixel x shows picture pixel floor((x + 0.5) / zoom), so every
// picture pixel is a sharp block and the blocks of a JPEG stay visible.
void PictureView::paintEnlarged(QPainter& painter, const QRect& rect, double zoom) const {
    const Picture& picture = *picture_;
    QImage out(rect.size(), QImage::Format_RGB32);
    if (out.isNull())
        return;
    const auto source = [zoom](int device, int limit) {
        return std::min(limit - 1, int((device + 0.5) / zoom));
    };
    std::vector<int> columns(std::size_t(rect.width()));
    for (int x = 0; x < rect.width(); ++x)
        columns[std::size_t(x)] = source(rect.x() + x, picture.width()) * 3;
    int previous = -1;
    for (int y = 0; y < rect.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int sy = source(rect.y() + y, picture.height());
        if (sy == previous) {
            std::memcpy(line, out.constScanLine(y - 1), std::size_t(rect.width()) * sizeof(QRgb));
            continue;
        }
        previous = sy;
        const std::uint8_t* row = picture.row(sy);
        for (int x = 0; x < rect.width(); ++x) {
            const std::uint8_t* p = row + columns[std::size_t(x)];
            line[x] = qRgb(p[2], p[1], p[0]);
        }
    }
    painter.drawImage(rect.topLeft(), out);
}

// Smooth but cheap: the level at or just above the zoom (the picture, or a copy halved often
// enough) is scaled by a factor between 1/2 and 1 over the exposed rectangle only.
void PictureView::paintReduced(QPainter& painter, const QRect& rect, double zoom) {
    int index = 0;
    while (std::ldexp(1.0, -(index + 1)) >= zoom * (1 - 1e-9))
        ++index;
    const QImage& source = index == 0 ? asQImage(*picture_) : level(index);
    if (source.isNull()) {
        painter.fillRect(rect, Qt::black);
        return;
    }
    const double scale = std::ldexp(zoom, index); // level pixels to device pixels
    const QRect bounds = source.rect();
    if (std::abs(scale - 1) < 1e-9) {
        const QRect covered = rect.intersected(bounds);
        if (covered != rect)
            painter.fillRect(rect, Qt::black);
        if (!covered.isEmpty())
            painter.drawImage(covered.topLeft(), source, covered);
        return;
    }
    // The level pixels under the exposed rectangle, with a margin of two so the filter never
    // reaches an edge of the copy: neighbouring exposed rectangles join without a seam.
    const QRect needed = QRect(QPoint(int(std::floor(rect.left() / scale)) - 2, int(std::floor(rect.top() / scale)) - 2),
                               QPoint(int(std::ceil((rect.right() + 1) / scale)) + 2,
                                      int(std::ceil((rect.bottom() + 1) / scale)) + 2))
                             .intersected(bounds);
    if (QRectF(0, 0, bounds.width() * scale, bounds.height() * scale).contains(QRectF(rect)) == false)
        painter.fillRect(rect, Qt::black);
    if (needed.isEmpty())
        return;
    const QImage piece(source.constScanLine(needed.y()) + needed.x() * (source.depth() / 8), needed.width(),
                      needed.height(), source.bytesPerLine(), source.format());
    painter.save();
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(QTransform(scale, 0, 0, scale, needed.x() * scale, needed.y() * scale), true);
    painter.drawImage(QPointF(0, 0), piece);
    painter.restore();
}

const QImage& PictureView::level(int index) {
    while (int(levels_.size()) < index) {
        const QImage from = levels_.empty() ? asQImage(*picture_) : levels_.back();
        levels_.push_back(halve(from));
    }
    return levels_[std::size_t(index - 1)];
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->position().toPoint());
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->position().toPoint(), event->buttons(), event->modifiers());
}

FitPictureView::FitPictureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FitPictureView::setPicture(SharedPicture picture) {
    picture_ = std::move(picture);
    scaled_ = QImage();
    update();
}

QRect FitPictureView::pictureRect() const {
    if (!picture_ || picture_->empty())
        return {};
    QSize size(picture_->width(), picture_->height());
    if (size.width() > width() || size.height() > height())
        size.scale(QSize(std::max(1, width()), std::max(1, height())), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void FitPictureView::resizeEvent(QResizeEvent*) { scaled_ = QImage(); }

void FitPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect target = pictureRect();
    if (target.isEmpty())
        return;
    if (target.width() == picture_->width()) {
        painter.drawImage(target.topLeft(), asQImage(*picture_));
        return;
    }
    if (scaled_.size() != target.size())
        scaled_ = asQImage(*picture_).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), scaled_);
}

} // namespace vistrel
