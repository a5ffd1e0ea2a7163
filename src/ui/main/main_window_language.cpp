// The language operations of the editor window (the hidden buttons "Save all texts", "Load all
// texts" and "Select language menu"), the Language menu, and what the options window's Ok
// takes into use at once.
#include "ui/main/main_window.h"

#include "core/app_paths.h"
#include "core/error.h"
#include "core/safe_file.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "i18n/language_file.h"
#include "ui/common/language_texts.h"
#include "ui/common/menu_mnemonics.h"
#include "ui/common/modal_dialog.h"
#include "ui/copyright/copyright_window.h"
#include "ui/options/options_window.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace vistrel {

void TForm1::setUpLanguage() {
    const auto hidden = [this](const char* name) {
        return findChild<QPushButton*>(QString::fromLatin1(name));
    };
    if (QPushButton* Button1 = hidden("Button1"))
        connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    if (QPushButton* Button2 = hidden("Button2"))
        connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    buildLanguageMenu();
}

void TForm1::buildLanguageMenu() {
    Language1->clear();
    auto* group = new QActionGroup(Language1);
    group->setExclusive(true);
    const QString current = settings_->read(keys::lang, QString::fromUtf8(keys::kDefaultLanguage));
    for (const QString& name : i18n::menuLanguages(paths::languageFolders())) {
        // Not named: the items of this menu take no texts from the language files.
        QAction* item = Language1->addAction(name);
        item->setProperty(kNoMnemonic, true); // the name of a language file
        item->setCheckable(true);
        item->setActionGroup(group);
        item->setChecked(name == current);
        connect(item, &QAction::triggered, this, &TForm1::Button3Click);
    }
}

void TForm1::Button1Click() {
    try {
        i18n::writeTemplate(QDir(paths::templateFolder()).filePath(QString::fromLatin1(i18n::kTemplateFile)),
                            textTemplate());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TForm1::Button2Click() {
    const QString language = settings_->read(keys::lang, QString::fromLatin1(i18n::kFallbackLanguage));
    const TextLoad outcome = loadLanguageTexts(language, this);
    if (outcome == TextLoad::NoFile || outcome == TextLoad::Unreadable)
        return;
    // The Effects submenu under Tools has no name of its own: it follows the toolbar button.
    if (outcome == TextLoad::Applied)
        effectsToolsItem_->setText(captionOf(sSpeedButton4));
    assignMnemonics(menuBar());
    menuBar()->update();
    update();
}

void TForm1::Button3Click() {
    auto* item = qobject_cast<QAction*>(sender());
    if (!item)
        return;
    settings_->write(keys::lang, item->text().remove(u'&'));
    Button2Click();
}

void TForm1::applyStoredSettings() {
    const QString folder = paths::tempDirectory(settings_->read(keys::tempdir, QString()));
    if (folder != tempDirectory_) {
        tempDirectory_ = folder;
        // The working copy follows the temp directory, so that Undo finds it there, once no job
        // uses the old one any more.
        model_.whenIdle([this, folder] { moveWorkingCopy(folder); });
    }
    const bool clasic = settings_->read(keys::clasic, false);
    sSpeedButton8->setVisible(clasic);
    sSpeedButton7->setVisible(clasic);
    // The encoder settings may have changed: the readouts and the file Save writes follow them.
    if (model_.hasPicture() && sPanel1->isEnabled())
        runCompressionProbe();
}

void TForm1::moveWorkingCopy(const QString& folder) {
    // The folder is not created here; when it is missing the next write of the working copy
    // says so.
    const QString oldCopy = model_.workingCopyPath();
    const QString newCopy = folder + QLatin1String(paths::kWorkingCopy);
    if (newCopy == oldCopy)
        return;
    QFile old(oldCopy);
    if (QFileInfo(oldCopy).isFile() && QFileInfo(folder).isDir() && old.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = old.readAll();
        old.close();
        try {
            writePrivateFile(newCopy, ByteView(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                               std::size_t(bytes.size())));
            QFile::remove(oldCopy);
        } catch (const Error&) {
            // Left to the next write of the working copy.
        }
    }
    model_.setWorkingCopyPath(newCopy);
}

void TForm1::connectOptions() {
    if (!companions_.options)
        return;
    companions_.options->setActions({
        [this] { Button2Click(); },
        [this] { applyStoredSettings(); },
        [this] {
            if (companions_.copyright)
                showModalOver(*companions_.copyright, companions_.options);
        },
        [this] { close(); },
    });
}

} // namespace vistrel
