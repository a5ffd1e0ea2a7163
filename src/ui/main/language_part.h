#pragma once
// The language part of the editor: the hidden buttons "Save all texts" and "Load all texts",
// the Language menu (one item per language file; choosing one stores it and loads its texts)
// and the menu mnemonics after each load.
#include <QObject>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolButton;

namespace vistrel {

class SettingsStore;

class LanguagePart : public QObject {
    Q_OBJECT
public:
    // `effectsItem` is the Effects submenu's entry under Tools, which takes the caption of
    // `effectsButton` (it has no language entry of its own).
    LanguagePart(QMainWindow* window, SettingsStore& settings, QMenu* languageMenu, QAction* effectsItem,
                 QToolButton* effectsButton, std::function<void(const QString&)> showError);

    // Writes the template of every text ("Save all texts").
    void saveTemplate();
    // Loads the texts of the stored language into every window ("Load all texts").
    void loadTexts();
    // Stores that language and loads its texts.
    void choose(const QString& language);

private:
    void buildMenu();

    QMainWindow* window_;
    SettingsStore& settings_;
    QMenu* menu_;
    QAction* effectsItem_;
    QToolButton* effectsButton_;
    std::function<void(const QString&)> showError_;
};

} // namespace vistrel
