/*
 * Moves texts between language files and the controls in the registry. Loading finds and reads the
 * file, sets the credit line, flattens the windows' live controls into a list of targets, lets
 * i18n::planTexts match the file's lines to them, and then carries out the planned changes. The
 * template goes the other way and collects the texts the controls show at that moment. Only
 * windows that already exist take part.
 */
#include "ui/common/language_texts.h"

#include "core/app_paths.h"
#include "ui/common/control_registry.h"
#include "ui/common/prompts.h"

#include <QAction>
#include <QWidget>

namespace vistrel {

namespace {

// The about box's credit panel; the about box takes no other texts from the file.
constexpr char kAboutCredit[] = "panel1";
// The options window's credit panel.
constexpr char kOptionsCredit[] = "sPanel2";

// Every control a language file reaches has a hint (widgets, menus and menu items alike);
// captions only where the control has one.
bool hasHint(const QObject* control) {
    // QMenu is a QWidget, so the first cast covers menus too. A null control gives false.
    return qobject_cast<const QWidget*>(control) || qobject_cast<const QAction*>(control);
}

} // namespace

std::vector<QString> textWindowTags() {
    return {QString::fromLatin1(window_tags::kMain), QString::fromLatin1(window_tags::kBatch),
            QString::fromLatin1(window_tags::kOptions), QString::fromLatin1(window_tags::kCopyright)};
}

std::vector<QString> templateWindowTags() {
    return {QString::fromLatin1(window_tags::kMain), QString::fromLatin1(window_tags::kBatch),
            QString::fromLatin1(window_tags::kOptions)};
}

TextLoad loadLanguageTexts(const QString& language, QWidget* parent) {
    return loadLanguageTexts(paths::languageFolders(), language, parent);
}

TextLoad loadLanguageTexts(const QStringList& folders, const QString& language, QWidget* parent) {
    const QString path = i18n::findLanguageFile(folders, language);
    const i18n::LanguageText file = i18n::readLanguageFile(path);
    if (file.status == i18n::ReadStatus::Missing)
        return TextLoad::NoFile;
    if (file.status == i18n::ReadStatus::Unreadable) {
        prompts().error(parent, QString::fromUtf8(kLanguageLoadFailed));
        return TextLoad::Unreadable;
    }
    // Must come before lines.first() below, which needs a non-empty list.
    if (file.lines.isEmpty())
        return TextLoad::Partial;

    const QString& credit = file.lines.first();
    // registeredControl returns null while the options window does not exist, and setCaption then
    // does nothing. The same holds for the about box.
    setCaption(
        registeredControl(QString::fromLatin1(window_tags::kOptions), QString::fromLatin1(kOptionsCredit)),
        credit);
    setCaption(registeredControl(QString::fromLatin1(window_tags::kAbout), QString::fromLatin1(kAboutCredit)),
               credit);

    // The two lists are filled in step, so that an index into targets also picks the control.
    std::vector<ControlRecord> controls;
    std::vector<i18n::TextTarget> targets;
    for (const QString& tag : textWindowTags())
        for (ControlRecord& record : registeredControls(tag)) {
            // Has to read the record before it is moved into controls. The key joins tag and name,
            // as in "[F3]sPanel2".
            targets.push_back(
                {record.windowTag + record.name, hasCaption(record.control), hasHint(record.control)});
            controls.push_back(std::move(record));
        }
    const i18n::TextPlan plan = i18n::planTexts(file.lines, targets);
    // The changes found are applied even when the plan is incomplete; completeness affects only
    // the return value.
    for (const i18n::TextChange& change : plan.changes) {
        QObject* control = controls[change.target].control;
        if (change.field == i18n::Field::Caption)
            setCaption(control, change.text);
        else
            setHint(control, change.text);
    }
    return plan.complete ? TextLoad::Applied : TextLoad::Partial;
}

std::vector<i18n::TemplateEntry> textTemplate() {
    std::vector<i18n::TemplateEntry> entries;
    for (const QString& tag : templateWindowTags())
        for (const ControlRecord& record : registeredControls(tag))
            if (hasCaption(record.control))
                entries.push_back(
                    {record.windowTag + record.name, captionOf(record.control), hintOf(record.control)});
    return entries;
}

} // namespace vistrel
