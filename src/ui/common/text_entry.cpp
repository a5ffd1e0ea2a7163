/*
 * Copies the text into the target's "toolTip" property now and on each change, until either object
 * is destroyed.
 */
#include "ui/common/text_entry.h"

#include <QVariant>

namespace vistrel {

void TextEntry::showAsToolTipOf(QObject* target) {
    target->setProperty("toolTip", text_);
    connect(this, &TextEntry::changed, target, [this, target] { target->setProperty("toolTip", text_); });
}

} // namespace vistrel
