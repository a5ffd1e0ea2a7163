#pragma once
// Widgets that show a picture. PictureView paints it at a zoom factor (inside a scroll box):
// above 1 each pixel becomes a sharp square, below 1 it is drawn smoothly from half-size
// copies it builds when first needed. FitPictureView centres it and scales it down to fit,
// never up. Both hold their own immutable copy, shared between views without copying pixels.
#include "editor/editor_types.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

namespace vistrel {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // The zoom factor is kept: a new picture is shown at the current factor.
    void setPicture(SharedPicture picture);
    const SharedPicture& picture() const { return picture_; }

    // 1 draws one picture pixel per widget pixel (on a scaled screen 1 / devicePixelRatio draws
    // one per device pixel). The widget takes the picture's size times the factor; a picture
    // point p shows at widget point p * factor.
    void setZoom(double factor);
    double zoom() const { return zoom_; }

    // Draws `pixels` over the picture at `rect` (picture coordinates) until the next
    // setPicture: a part of the next picture that is there before the rest.
    void setPatch(QRect rect, SharedPicture pixels);
    bool hasPatch() const { return bool(patch_); }

    // Split view: left of widget x `dividerX` the view shows what `left` shows at the same
    // place (a view of another picture of the same size, at the same zoom), then a divider
    // line; null ends it.
    void setSplit(PictureView* left, int dividerX);
    PictureView* splitLeft() const { return splitLeft_; }
    int dividerX() const { return dividerX_; }

signals:
    // Positions are widget coordinates.
    void pressed(QPoint position);
    void moved(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // After every setPicture.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void fitToZoom();
    // `rect` in device pixels; `zoom` from picture to device pixels.
    // The picture (and patch) over `exposed` (widget coordinates) with `painter`, whose device
    // has `ratio` device pixels per widget pixel; also for a split view's other side.
    void paintPicture(QPainter& painter, const QRegion& exposed, double ratio);
    void paintEnlarged(QPainter& painter, const QRect& rect, double zoom) const;
    void paintReduced(QPainter& painter, const QRect& rect, double zoom);
    // The picture halved `index` times (index >= 1), built on first use from the one before.
    const QImage& level(int index);

    SharedPicture picture_;
    double zoom_ = 1.0;
    std::vector<QImage> levels_; // levels_[i] is the picture halved i + 1 times
    QRect patchRect_;
    SharedPicture patch_;
    PictureView* splitLeft_ = nullptr;
    int dividerX_ = 0;
};

class FitPictureView : public QWidget {
    Q_OBJECT
public:
    explicit FitPictureView(QWidget* parent = nullptr);

    void setPicture(SharedPicture picture);
    const SharedPicture& picture() const { return picture_; }
    // Where the picture is drawn inside the widget.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SharedPicture picture_;
    QImage scaled_;  // cached scaled-down copy for the current widget size
};

} // namespace vistrel
