#pragma once
#include <QDialog>

namespace vistrel {

// The options window.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

} // namespace vistrel
