// The language operations of the editor window (the hidden buttons "Save all texts" and
// "Load all texts") and the Language menu.
#include "ui/main/language_part.h"

#include "core/app_paths.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "i18n/language_file.h"
#include "ui/common/control_registry.h"
#include "ui/common/language_texts.h"
#include "ui/common/menu_mnemonics.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace vistrel {

LanguagePart::LanguagePart(QMainWindow* window, SettingsStore& settings, QMenu* languageMenu, QAction* effectsItem,
                           QToolButton* effectsButton, std::function<void(const QString&)> showError)
    : QObject(window), window_(window), settings_(settings), menu_(languageMenu), effectsItem_(effectsItem),
      effectsButton_(effectsButton), showError_(std::move(showError)) {
    const auto hidden = [this](const char* name) {
        return window_->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    if (QPushButton* Button1 = hidden("Button1"))
        connect(Button1, &QPushButton::clicked, this, &LanguagePart::saveTemplate);
    if (QPushButton* Button2 = hidden("Button2"))
        connect(Button2, &QPushButton::clicked, this, &LanguagePart::loadTexts);
    buildMenu();
}

void LanguagePart::buildMenu() {
    menu_->clear();
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    const QString current = settings_.read(keys::lang, QString::fromUtf8(keys::kDefaultLanguage));
    for (const QString& name : i18n::menuLanguages(paths::languageFolders())) {
        // Not named: the items of this menu take no texts from the language files.
        QAction* item = menu_->addAction(name);
        item->setProperty(kNoMnemonic, true); // the name of a language file
        item->setCheckable(true);
        item->setActionGroup(group);
        item->setChecked(name == current);
        connect(item, &QAction::triggered, this, [this, item] { choose(item->text().remove(u'&')); });
    }
}

void LanguagePart::saveTemplate() {
    try {
        i18n::writeTemplate(QDir(paths::templateFolder()).filePath(QString::fromLatin1(i18n::kTemplateFile)),
                            textTemplate());
    } catch (const std::exception& e) {
        showError_(QString::fromUtf8(e.what()));
    }
}

void LanguagePart::loadTexts() {
    const QString language = settings_.read(keys::lang, QString::fromLatin1(i18n::kFallbackLanguage));
    const TextLoad outcome = loadLanguageTexts(language, window_);
    if (outcome == TextLoad::NoFile || outcome == TextLoad::Unreadable)
        return;
    // The Effects submenu under Tools has no name of its own: it follows the toolbar button.
    if (outcome == TextLoad::Applied)
        effectsItem_->setText(captionOf(effectsButton_));
    assignMnemonics(window_->menuBar());
    window_->menuBar()->update();
    window_->update();
}

void LanguagePart::choose(const QString& language) {
    settings_.write(keys::lang, language);
    loadTexts();
}

} // namespace vistrel
