/*
 * Pairs a read-only field with a browse button, so that a path enters through setText, either from
 * the owner or from the folder dialog. setText cuts the path to fit and then reports the stored
 * text, which may be shorter than the one given.
 */
#include "ui/options/directory_edit.h"

#include "ui/common/prompts.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>

namespace vistrel {

DirectoryEdit::DirectoryEdit(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("field"));
    field_->setReadOnly(true);
    field_->setMaxLength(kMaxLength);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("browse"));
    button_->setText(QStringLiteral("..."));
    row->addWidget(field_, 1);
    row->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, &DirectoryEdit::browse);
}

QString DirectoryEdit::text() const {
    return field_->text();
}

void DirectoryEdit::setText(const QString& text) {
    field_->setText(text.left(kMaxLength));
    // Sent on each call, even when the text is unchanged.
    emit textChanged(field_->text());
}

void DirectoryEdit::browse() {
    // browse is a public slot, so it can be called without the button while the widget is
    // disabled.
    if (!isEnabled())
        return;
    // The dialog starts at the desktop, like the folder browser it stands for.
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (start.isEmpty())
        start = QDir::homePath();
    const std::optional<QString> folder = prompts().pickFolder(this, dialogTitle_, start);
    // A cancelled dialog gives no folder. A path of 256 characters is dropped here, since setText
    // would cut it into a different path.
    if (folder && !folder->isEmpty() && folder->size() <= kMaxLength)
        setText(*folder);
}

void DirectoryEdit::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        button_->setEnabled(isEnabled());
}

} // namespace vistrel
