#pragma once
// Widgets that show a picture. PictureView paints it at its own size (inside a scroll box);
// FitPictureView centres it and scales it down to fit, never up. Both hold their own
// immutable copy, shared between views without copying pixels.
#include "editor/editor_types.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace vistrel {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(SharedPicture picture);
    const SharedPicture& picture() const { return picture_; }

signals:
    void pressed(QPoint position);
    void moved(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    SharedPicture picture_;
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
