#pragma once
// A bar under a picture pane: a frame whose caption is drawn centred across it while the
// controls in its layout sit at the sides. The caption belongs to the bar itself, so a walk
// over named controls finds and changes it.
#include <QFrame>

namespace vistrel {

class CaptionBar : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit CaptionBar(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

} // namespace vistrel
