/*
 * Registers --format on a subcommand's parser and, after the parse, weighs its text against the
 * output name's extension to settle one encode format. The parser writes into name_, so the object
 * must stay in place until parsing is done.
 */
#include "cli/format_option.h"

#include "cli/command.h"
#include "core/format_registry.h"

namespace vistrel::cli {

void FormatOption::declare(CLI::App& app) {
    app.add_option("--format", name_,
                   "output format: " + outputFormatNames(", ") + " or best (the format that meets the goal best); " +
                       encodeFormatName(EncodeFormat::Jpeg) + " by default")
        ->type_name("F");
}

EncodeFormat FormatOption::format(const std::string& outputName) const {
    // An empty name or "-" carries no extension, so it can't contradict --format.
    const std::optional<EncodeFormat> byName =
        outputName.empty() || outputName == "-" ? std::nullopt : encodeFormatOfName(outputName);
    if (name_.empty())
        return byName.value_or(EncodeFormat::Jpeg);
    const std::optional<EncodeFormat> given = encodeFormatFromName(name_);
    if (!given)
        throw UsageError("unknown format \"" + name_ + "\" (" + outputFormatNames(", ") + ")");
    if (byName && *byName != *given)
        throw UsageError("the output \"" + outputName + "\" names another format than --format " + name_);
    return *given;
}

} // namespace vistrel::cli
