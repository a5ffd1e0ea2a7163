/*
 * Declares the metadata and colour options, turns the --keep-meta text into a MetaKeep after the
 * parse, and loads input photos while passing their notices to stderr.
 */
#include "cli/photo_options.h"

#include "cli/command.h"
#include "core/picture_file.h"

namespace vistrel::cli {

namespace {

struct KeepName {
    const char* name;
    MetaKeep keep;
};
// The first entry must match the default of keep_, since keep() looks the default up here too. A
// new name also belongs in the help text and in the error message below.
constexpr KeepName kKeepNames[] = {
    {"all", MetaKeep::All}, {"no-gps", MetaKeep::AllButGps}, {"profile", MetaKeep::ProfileOnly}, {"none", MetaKeep::None}};

} // namespace

void PhotoOptions::declare(CLI::App& app) {
    app.add_option("--keep-meta", keep_,
                   "metadata the JPEG keeps: all (default: profile, EXIF, XMP, comments), no-gps (all but the "
                   "GPS position), profile (only the colour profile), none")
        ->type_name("WHAT");
    app.add_flag("--srgb", srgb_, "convert the pixels from the embedded colour profile to sRGB (no profile is written)");
}

MetaKeep PhotoOptions::keep() const {
    // The comparison is exact, letter case included: "None" matches no entry and ends in the
    // UsageError.
    for (const KeepName& entry : kKeepNames)
        if (keep_ == entry.name)
            return entry.keep;
    throw UsageError("unknown --keep-meta value \"" + keep_ + "\" (all, no-gps, profile, none)");
}

LoadedPhoto loadInputPhoto(ByteView bytes, const QString& shownName, const LoadOptions& options) {
    LoadedPhoto loaded = loadPhoto(bytes, options);
    for (const QString& notice : loaded.notices)
        printError(QStringLiteral("warning: ") + shownName + QStringLiteral(": ") + notice);
    return loaded;
}

} // namespace vistrel::cli
