#pragma once
// The one call between the vistrel-cli program and its engine module. The program itself links
// neither Qt nor the picture libraries: loading Qt Core (and the ICU libraries it brings) costs
// a process more than `--version` and a small probe together. So the program answers
// `--version` alone and hands every other command line to the engine ("vistrel-cli-engine.so"
// beside it, or in <prefix>/lib/vistrel in an installation), which holds the subcommands.

namespace vistrel::cli {

// Runs the command line and returns the exit status (0 success, 1 a file failed, 2 usage).
using EngineMainFunction = int (*)(int argc, char** argv);

inline constexpr char kEngineModuleFile[] = "vistrel-cli-engine.so";
inline constexpr char kEngineMainSymbol[] = "vistrelCliEngineMain";

} // namespace vistrel::cli
