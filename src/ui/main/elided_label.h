#pragma once
// A label that may be narrower than its text: the text is cut with "..." to the room the layout
// gives it, instead of pushing into its neighbours. Its text (caption) stays whole.
#include <QLabel>

namespace vistrel {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vistrel
