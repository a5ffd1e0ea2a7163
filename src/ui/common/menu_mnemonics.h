#pragma once
// Alt+letter keys for menus whose captions carry none.
#include <QKeySequence>
#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

namespace vistrel {

// The platform's first key for a standard command, or `fallback` where the platform has none
// (Quit has none on some platforms).
QKeySequence standardKey(QKeySequence::StandardKey key, const QKeySequence& fallback);

// The mnemonic letter of a caption ("&File" gives 'f'; "&&" is a literal "&"), lower case;
// a null QChar when it has none.
QChar mnemonicOf(const QString& caption);

// The caption without its mnemonic marker ("Effec&ts" gives "Effects"; "&&" stays).
QString withoutMnemonic(const QString& caption);

// Gives every entry of the menu bar, and of each menu below it, a mnemonic unless its caption
// has one: before the first letter or digit that no sibling uses yet (without regard to case),
// the letters of existing mnemonics taken first. An entry with no free letter keeps its
// caption. Run again after the captions change (a language file was applied): captions that
// kept their mnemonic are left as they are.
// Entries whose text is data rather than a caption (a file path) carry the property
// kNoMnemonic set to true and are left alone.
inline constexpr char kNoMnemonic[] = "noMnemonic";
void assignMnemonics(QMenuBar* bar);
void assignMnemonics(QMenu* menu);

} // namespace vistrel
