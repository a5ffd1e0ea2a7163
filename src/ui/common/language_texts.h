#pragma once
// Applies language files to the named controls of the main, batch, options and copyright
// windows, and collects the template of their current texts. The controls are found through
// the control registry by window tag, so any window built through a ControlBuilder takes part.
#include "i18n/language_file.h"

#include <QString>

#include <vector>

class QWidget;

namespace vistrel {

// The windows that take texts from a language file, in the order they are applied.
std::vector<QString> textWindowTags();
// The windows written to the template, in order (the copyright window is not written).
std::vector<QString> templateWindowTags();

// The message shown when a language file exists but cannot be read.
inline constexpr char kLanguageLoadFailed[] = "Failed to load language file";

enum class TextLoad {
    NoFile,     // no file for the language: nothing changed
    Unreadable, // the error was shown, nothing changed
    Partial,    // a key line lacked its following lines (or the file was empty): applying
                // stopped there, what came before stands
    Applied,    // every entry applied
};

// Applies the file of `language` ("<language>.ini" in the language folders) to every
// registered control of the four windows: line 1 becomes the credit of the options window's
// `sPanel2` and the about box's `panel1`; then for each window, each control in creation order,
// each matching key line in file order, its caption and hint. An unreadable file shows
// kLanguageLoadFailed in an error box over `parent`.
TextLoad loadLanguageTexts(const QString& language, QWidget* parent);
// The same with the folders to search given (tests).
TextLoad loadLanguageTexts(const QStringList& folders, const QString& language, QWidget* parent);

// The template entries: every captioned control of the main, batch and options windows in
// creation order, with its current caption and hint.
std::vector<i18n::TemplateEntry> textTemplate();

} // namespace vistrel
