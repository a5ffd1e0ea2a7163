#pragma once
// --format jpeg|webp|avif|jxl, shared by the subcommands that compress: the output format, JPEG
// unless asked for otherwise or (for a named output file) its extension names another.
#include "core/encode_format.h"

#include <CLI/App.hpp>

#include <string>

namespace vistrel::cli {

class FormatOption {
public:
    void declare(CLI::App& app);

    // The format given; without one, the format outputName's extension names, else JPEG. Throws
    // UsageError for an unknown name, or for a format other than the one outputName's
    // extension names.
    EncodeFormat format(const std::string& outputName = {}) const;

    // Whether --format best was given: the format is chosen by the goal, among all four.
    bool best() const { return name_ == "best"; }

private:
    std::string name_;
};

} // namespace vistrel::cli
