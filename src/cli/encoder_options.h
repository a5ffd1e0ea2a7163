#pragma once
// How a subcommand's JPEG files are written, shared by probe and batch: --progressive or
// --baseline, --optimize (optimized Huffman tables for baseline files) and --subsampling
// 420|422|444. What is not given keeps the subcommand's default (probe: progressive, batch:
// baseline; both standard tables and 4:2:0).
#include "core/jpeg_codec.h"

#include <CLI/App.hpp>

#include <string>

namespace vistrel::cli {

class EncoderOptions {
public:
    // Declared after the quality options, so that --subsampling excludes --best-subsampling.
    void declare(CLI::App& app, bool progressiveByDefault);

    // The encoding the command line gives. Throws UsageError for a subsampling other than
    // 420, 422 or 444.
    JpegEncoding encoding() const;

private:
    bool progressiveByDefault_ = false;
    bool progressive_ = false, baseline_ = false, optimize_ = false;
    std::string subsampling_;
    CLI::Option* subsamplingOption_ = nullptr;
};

} // namespace vistrel::cli
