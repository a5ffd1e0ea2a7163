#include "ui/options/options_window.h"

namespace vistrel {

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Options"));
}

} // namespace vistrel
