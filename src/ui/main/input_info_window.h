#pragma once
#include <QDialog>

namespace vistrel {

// An empty picture-information window; it exists for the whole run but nothing shows it.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr) : QDialog(parent) {
        setObjectName(QStringLiteral("TForm6"));
        setWindowTitle(QStringLiteral("Input foto info"));
    }
};

} // namespace vistrel
