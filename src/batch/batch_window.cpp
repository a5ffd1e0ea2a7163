/*
 * Builds the batch window and fills its file list. appendFiles adds each path to files_ and its
 * file name to the visible list in the same pass, so row and entry share an index. It then updates
 * the count and enables the go button, which the constructor leaves disabled.
 */
#include "batch/batch_window.h"

#include "batch/batch_texts.h"
#include "core/settings_store.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vistrel {

TForm2::TForm2(SettingsStore& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QString::fromUtf8(batch_texts::kBatchCaption));
    // This replaces the flags QDialog set, so the window type and the close button must be named
    // again.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    fileView_ = new QListWidget(this);
    fileView_->setObjectName(QStringLiteral("FileList"));
    layout->addWidget(fileView_);
    sPanel22 = new QLabel(QString::fromUtf8(batch_texts::kFiles), this);
    sPanel22->setObjectName(QStringLiteral("sPanel22"));
    sPanel23 = new QLabel(QStringLiteral("0"), this);
    sPanel23->setObjectName(QStringLiteral("sPanel23"));
    for (QLabel* label : {sPanel22, sPanel23}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    GO_BUTTON = new QPushButton(QString::fromUtf8(batch_texts::kGo), this);
    GO_BUTTON->setObjectName(QStringLiteral("GO_BUTTON"));
    GO_BUTTON->setEnabled(false);
    layout->addWidget(GO_BUTTON);
    resize(343, 340);
}

void TForm2::appendFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        files_ << path;
        fileView_->addItem(QFileInfo(path).fileName());
        // addItem puts the new row last; the tooltip tells apart files of the same name from
        // different folders.
        fileView_->item(fileView_->count() - 1)->setToolTip(path);
    }
    sPanel23->setText(QString::number(files_.size()));
    GO_BUTTON->setEnabled(true);
}

} // namespace vistrel
