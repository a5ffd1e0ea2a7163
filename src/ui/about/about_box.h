#pragma once
#include <QDialog>

class QLabel;

namespace vistrel {

// The about box: program name and version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(const QString& version, QWidget* parent = nullptr);

private:
    QLabel* Version = nullptr;
};

} // namespace vistrel
