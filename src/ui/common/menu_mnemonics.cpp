/*
 * Finds, removes and assigns the "&" markers that give menu entries their Alt+letter keys.
 * assignAmong handles one list of siblings and then calls assignMnemonics for each submenu, so
 * letters need to be unique only within one menu.
 */
#include "ui/common/menu_mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace vistrel {

QKeySequence standardKey(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    return bindings.isEmpty() ? fallback : bindings.first();
}

QChar mnemonicOf(const QString& caption) {
    // The bound leaves out the last character: an "&" at the very end marks nothing.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i; // a literal "&"
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

QString withoutMnemonic(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Drops only the first marker: "A && &B" becomes "A && B".
        return caption.left(i) + caption.mid(i + 1);
    }
    return caption;
}

namespace {

void assignAmong(const QList<QAction*>& actions) {
    // Existing letters are collected in a pass of their own, so an early entry cannot take the
    // letter that a later sibling already carries.
    QSet<QChar> used;
    for (const QAction* action : actions)
        if (const QChar letter = mnemonicOf(action->text()); !letter.isNull())
            used.insert(letter);
    for (QAction* action : actions) {
        if (action->isSeparator() || action->text().isEmpty() || !mnemonicOf(action->text()).isNull() ||
            action->property(kNoMnemonic).toBool())
            continue;
        const QString caption = action->text();
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] == u'&') {
                ++i; // the second half of a literal "&&"
                continue;
            }
            const QChar letter = caption[i].toLower();
            if (!letter.isLetterOrNumber() || used.contains(letter))
                continue;
            used.insert(letter);
            // With "File" already given 'f', "Filter" moves on to 'i' and becomes "F&ilter".
            action->setText(caption.left(i) + u'&' + caption.mid(i));
            break;
        }
    }
    for (QAction* action : actions)
        if (QMenu* menu = action->menu())
            assignMnemonics(menu);
}

} // namespace

void assignMnemonics(QMenuBar* bar) { assignAmong(bar->actions()); }

void assignMnemonics(QMenu* menu) { assignAmong(menu->actions()); }

} // namespace vistrel
