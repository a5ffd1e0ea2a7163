/*
 * Builds the whole window tree around the editor, whose settings store and parentage the other
 * windows need, and connects the windows only once all of them exist.
 */
#include "app/program_windows.h"

#include "app/window_wiring.h"
#include "core/settings_keys.h"
#include "core/settings_store.h"
#include "ui/about/about_box.h"
#include "ui/batch/batch_window.h"
#include "ui/batch/directory_window.h"
#include "ui/batch/effect_window.h"
#include "ui/copyright/copyright_window.h"
#include "ui/main/input_info_window.h"
#include "ui/main/main_window.h"
#include "ui/options/options_window.h"
#include "update/update_addresses.h"

namespace vistrel {

ProgramWindows::ProgramWindows() : editor_(std::make_unique<TForm1>()) {
    TForm1* editor = editor_.get();
    batch_ = new TForm2(editor->settings(), editor);
    options_ = new TForm3(editor->settings(), editor);
    // The address is worked out when the callback runs, not here, so a later change to the stored
    // setting is picked up.
    about_ = new TAboutBox(
        editor->version(), [editor] { return update::installerAddress(editor->settings().read(keys::updateurl)); },
        editor);
    copyright_ = new TForm5(editor->settings(), editor);
    inputInfo_ = new TForm6(editor);
    // These two take the batch window as parent, so it has to be created before them and deletes
    // them with itself.
    directories_ = new TForm7(batch_);
    effects_ = new TForm8(batch_);
    wireWindows({editor, batch_, options_, about_, copyright_, directories_, effects_});
}

// The editor ends its companions before it releases the settings store they use.
ProgramWindows::~ProgramWindows() = default;

} // namespace vistrel
