/*
 * Builds a small dialog that stacks a program name, the version text passed in and an OK button,
 * whose click ends the dialog through QDialog::accept.
 */
#include "update/about_box.h"

#include "core/program_texts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vistrel {

TAboutBox::TAboutBox(const QString& version, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QString::fromUtf8(texts::kProgramName), this);
    product->setObjectName(QStringLiteral("ProductName"));
    // The widgets have the dialog as parent, so Qt deletes them with it.
    Version = new QLabel(version, this);
    Version->setObjectName(QStringLiteral("Version"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(product);
    layout->addWidget(Version);
    layout->addWidget(ok);
}

} // namespace vistrel
