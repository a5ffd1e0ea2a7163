#pragma once
// The state the editor window owns for the whole run and shares with the other windows.
#include "core/bytes.h"
#include "core/picture.h"
#include "core/settings_store.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace vistrel {

struct EditorState {
    QString version;
    int processorCount = 1;
    QStringList graphResults;
    QStringList exifText;
    QStringList gpsLines;
    std::unique_ptr<SettingsStore> settings;
    QString tempDirectory;  // always ends with a separator
    Bytes outputJpeg;       // the output JPEG of the last compression probe
    Picture working;        // the picture being edited
    Picture scratch;        // result picture of Solarize and Posterize
    Bytes sourceStream;     // bytes of the last loaded file or paste; empty: no picture yet

    bool hasPicture() const { return !sourceStream.empty(); }
    QString workingCopyPath() const;

    static int logicalProcessors() {
        const unsigned count = std::thread::hardware_concurrency();
        return count == 0 ? 1 : int(count);
    }
};

} // namespace vistrel
