#include "ui/batch/batch_window.h"

#include "core/settings_store.h"
#include "ui/batch/batch_texts.h"
#include "ui/common/control_registry.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vistrel {

TForm2::TForm2(SettingsStore& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    using namespace batch_texts;
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QString::fromUtf8(kBatchCaption));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    ControlBuilder build(this, QString::fromLatin1(window_tags::kBatch));
    auto* layout = new QVBoxLayout(this);
    FileList = build.make<QListWidget>(this, "FileList");
    layout->addWidget(FileList);
    sPanel22 = build.make<QLabel>(this, "sPanel22", QString::fromUtf8(kFiles));
    sPanel23 = build.make<QLabel>(this, "sPanel23", QStringLiteral("0"));
    for (QLabel* label : {sPanel22, sPanel23}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    GO_BUTTON = build.make<QPushButton>(this, "GO_BUTTON", QString::fromUtf8(kGo));
    GO_BUTTON->setEnabled(false);
    layout->addWidget(GO_BUTTON);
    resize(343, 340);
}

void TForm2::appendFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        files_ << path;
        FileList->addItem(QFileInfo(path).fileName());
        FileList->item(FileList->count() - 1)->setToolTip(path);
    }
    sPanel23->setText(QString::number(files_.size()));
    GO_BUTTON->setEnabled(true);
}

} // namespace vistrel
