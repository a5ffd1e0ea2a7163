#include "ui/about/about_box.h"

#include "core/program_texts.h"
#include "ui/about/about_texts.h"
#include "ui/common/control_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vistrel {

TAboutBox::TAboutBox(const QString& version, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QString::fromUtf8(about_texts::kCaption));
    ControlBuilder build(this, QString::fromLatin1(window_tags::kAbout));
    auto* layout = new QVBoxLayout(this);
    auto* product = build.make<QLabel>(this, "ProductName", QString::fromUtf8(texts::kProgramName));
    Version = build.make<QLabel>(this, "Version", version);
    auto* ok = build.make<QPushButton>(this, "OKButton", QString::fromUtf8(about_texts::kOk));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(product);
    layout->addWidget(Version);
    layout->addWidget(ok);
}

} // namespace vistrel
