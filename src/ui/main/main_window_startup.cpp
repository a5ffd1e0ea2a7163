// The one-time start-up task and the commands that show the companion windows.
#include "ui/main/main_window.h"
#include "ui/main/file_commands.h"

#include "core/app_paths.h"
#include "core/program_texts.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/common/shell_services.h"
#include "ui/common/prompts.h"
#include "ui/main/file_commands.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/update_flow.h"

#include <QCoreApplication>
#include <QTimer>

namespace vistrel {

void TForm1::Timer1Timer() {
    Timer1->stop();
    try {
        Button2Click();
        // A settings file that could not be used is the first thing the user hears of.
        if (const QString notice = settings_->notice(); !notice.isEmpty())
            prompts().warning(this, notice);
        if (!settings_->read(keys::sendto) && !shell::packagedEntryInstalled()) {
            if (prompts().question(this, QString::fromUtf8(main_texts::kSendToQuestion)))
                shell::writeSendToEntry(shell::sendToFolder(), QString::fromUtf8(texts::kProgramName),
                                        QCoreApplication::applicationFilePath(), paths::executableFolder());
            settings_->write(keys::sendto, true);
        }
        if (commandLine_.size() == 1) {
            // The load ends on the worker; a file that fails to load ends the task there (its
            // error is shown), so the update check follows only a picture that arrived.
            files_->openGiven(commandLine_.first(), [this](bool loaded) {
                if (loaded)
                    updateFlow_->start();
            });
            return;
        }
        if (commandLine_.size() >= 2)
            emit batchWindowWanted(commandLine_);
        updateFlow_->start();
    } catch (const std::exception& e) {
        // An error ends the task: the later steps do not run.
        showError(QString::fromUtf8(e.what()));
    }
}

void TForm1::sSpeedButton14Click() {
    shell::openTarget(QString::fromUtf8(texts::kMakerWebSite) + QString::fromUtf8(main_texts::kDonationPath));
}

void TForm1::Setup1Click() { emit copyrightSetupWanted(); }

void TForm1::About2Click() { emit aboutWanted(); }

void TForm1::Checkforupdates1Click() {
    updateFlow_->checkNow();
}

void TForm1::Options1Click() { emit optionsWanted(); }

} // namespace vistrel
