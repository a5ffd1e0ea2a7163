#include "ui/batch/directory_window.h"

#include "batch/file_search.h"
#include "core/jpeg_codec.h"
#include "ui/batch/batch_texts.h"
#include "ui/common/control_registry.h"
#include "ui/common/prompts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace vistrel {

namespace {
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    using namespace batch_texts;
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(text(kDirectoryCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    ControlBuilder build(this, QString::fromLatin1(kDirectoryTag));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buttonBar_ = new QWidget(this);
    buttonBar_->setObjectName(QStringLiteral("ButtonBar"));
    auto* bar = new QHBoxLayout(buttonBar_);
    bar->setContentsMargins(4, 4, 4, 4);
    SpeedButton1 = build.make<QToolButton>(buttonBar_, "SpeedButton1", QString(), text(kAddFolderHint));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    SpeedButton2 = build.make<QToolButton>(buttonBar_, "SpeedButton2", QString(), text(kRemoveFolderHint));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    GO_BUTTON = build.make<QToolButton>(buttonBar_, "GO_BUTTON", text(kOk));
    GO_BUTTON->setMinimumWidth(60);
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    bar->addStretch(1);
    bar->addWidget(GO_BUTTON);
    layout->addWidget(buttonBar_);
    ListBox1 = build.make<QListWidget>(this, "ListBox1");
    layout->addWidget(ListBox1, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm7::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm7::SpeedButton2Click);
    connect(GO_BUTTON, &QToolButton::clicked, this, &TForm7::GO_BUTTONClick);
    resize(295, 289);
}

void TForm7::clearFolders() {
    ListBox1->clear();
}

// Returns the paths as displayed, with native separators; GO_BUTTONClick converts them back before
// searching.
QStringList TForm7::folders() const {
    QStringList result;
    for (int i = 0; i < ListBox1->count(); ++i)
        result << ListBox1->item(i)->text();
    return result;
}

void TForm7::SpeedButton1Click() {
    const std::optional<QString> folder =
        prompts().pickFolder(this, text(batch_texts::kPickFolder), QString());
    // An absent or empty answer leaves the list as it was. A folder picked twice is listed twice.
    if (folder && !folder->isEmpty())
        ListBox1->addItem(QDir::toNativeSeparators(*folder));
}

void TForm7::SpeedButton2Click() {
    const int row = ListBox1->currentRow();
    // A row can be current without being selected, and then nothing is removed. takeItem hands
    // ownership of the item to the caller, hence the delete.
    if (row >= 0 && ListBox1->currentItem() && ListBox1->currentItem()->isSelected())
        delete ListBox1->takeItem(row);
}

void TForm7::GO_BUTTONClick() {
    if (!buttonBar_->isEnabled() || searching())
        return; // a search is already running
    setWindowTitle(text(batch_texts::kDirectoryLoading));
    buttonBar_->setEnabled(false);

    QStringList folders;
    for (const QString& folder : this->folders())
        folders << QDir::fromNativeSeparators(folder);
    QPointer<TForm7> self(this);
    search_.start([self, folders](const CancelToken& stop) {
        // The search looks at the token after every folder entry; a stop ends it there.
        const QStringList found = batch::searchFolders(folders, [&stop] { stop.throwIfCancelled(); });
        QMetaObject::invokeMethod(
            qApp,
            [self, stop, found, folders] {
                if (self && !stop.cancelled())
                    self->searchDone(found, folders);
            },
            Qt::QueuedConnection);
    });
}

void TForm7::searchDone(const QStringList& found, const QStringList& folders) {
    search_.wait();
    setWindowTitle(text(batch_texts::kDirectoryCaption));
    buttonBar_->setEnabled(true);
    emit filesFound(found, folders);
    accept();
}

void TForm7::stopSearch() {
    if (!searching())
        return;
    search_.cancel();
    search_.wait();
    setWindowTitle(text(batch_texts::kDirectoryCaption));
    buttonBar_->setEnabled(true);
}

void TForm7::reject() {
    stopSearch();
    QDialog::reject();
}

// The search task is cancelled and waited for as the window goes.
TForm7::~TForm7() = default;

} // namespace vistrel
