#include "ui/batch/directory_window.h"

#include "ui/batch/batch_texts.h"

namespace vistrel {

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QString::fromUtf8(batch_texts::kDirectoryCaption));
    resize(295, 289);
}

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QString::fromUtf8(batch_texts::kEffectCaption));
}

} // namespace vistrel
