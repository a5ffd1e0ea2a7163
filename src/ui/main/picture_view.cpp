#include "ui/main/picture_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vistrel {

namespace {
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
    const QSize size = picture_ ? QSize(picture_->width(), picture_->height()) : QSize(0, 0);
    setFixedSize(size);
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!picture_ || picture_->empty()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // Only the exposed part is converted and drawn, so large pictures stay cheap to scroll.
    for (const QRect& rect : event->region()) {
        const QImage part = region(*picture_, rect);
        if (!part.isNull())
            painter.drawImage(rect.topLeft(), part);
    }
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
        painter.drawImage(target.topLeft(), picture_->asQImage());
        return;
    }
    if (scaled_.size() != target.size())
        scaled_ = picture_->asQImage().scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), scaled_);
}

} // namespace vistrel
