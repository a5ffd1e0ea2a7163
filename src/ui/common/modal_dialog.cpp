#include "ui/common/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace vistrel {

bool anotherWindowStaysOnTop(const QWidget* except) {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != except && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

int showModalOver(QDialog& dialog, QWidget* over) {
    QWidget* const owner = dialog.parentWidget();
    QWidget* const host = over ? over->window() : owner;
    const Qt::WindowFlags ownFlags = dialog.windowFlags();
    Qt::WindowFlags flags = ownFlags;
    flags.setFlag(Qt::WindowStaysOnTopHint,
                  ownFlags.testFlag(Qt::WindowStaysOnTopHint) || anotherWindowStaysOnTop(&dialog));
    if (host != owner || flags != ownFlags)
        dialog.setParent(host, flags); // hidden here, so nothing flickers
    QPointer<QDialog> alive(&dialog);
    const int result = dialog.exec();
    // The dialog may have been deleted while it ran (its owner closed); then nothing is left.
    if (alive && (dialog.parentWidget() != owner || dialog.windowFlags() != ownFlags))
        dialog.setParent(owner, ownFlags);
    return result;
}

} // namespace vistrel
