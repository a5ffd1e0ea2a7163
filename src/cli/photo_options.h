#pragma once
// What probe and batch do with a photo's metadata and colours, --keep-meta all|no-gps|profile|none
// and --srgb, and the loading of every subcommand's input with its notices on stderr.
#include "core/photo_load.h"
#include "core/photo_metadata.h"

#include <CLI/App.hpp>

#include <QString>

#include <string>

namespace vistrel::cli {

class PhotoOptions {
public:
    void declare(CLI::App& app);
    // The --keep-meta choice (all when not given); throws UsageError for an unknown name.
    MetaKeep keep() const;
    bool toSrgb() const { return srgb_; }

private:
    std::string keep_ = "all";
    bool srgb_ = false;
};

// Loads the file's bytes (loadPhoto), printing each notice about it to stderr as
// "warning: <shown name>: <notice>"; the notices do not change the exit status.
LoadedPhoto loadInputPhoto(ByteView bytes, const QString& shownName, const LoadOptions& options = {});

} // namespace vistrel::cli
